import("./chunk-Fx2.mjs");
