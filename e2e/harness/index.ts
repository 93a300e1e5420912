// What end-to-end tests use: the demo server, the browser and two-step codes.
export { API, ORIGIN, DEMO_PASSWORD, DemoServer, apiSignIn, demo, type LoginResult, type ServerOptions } from './server'
export { consoleUrl, freshPage, launchBrowser, screenOf } from './browser'
export { totp } from './totp'
