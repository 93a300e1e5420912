-- wrk script: signs requests with the token in DV_TOKEN (when set) and
-- prints one line: requests per second, p99 latency in ms, failed answers,
-- p50 latency in ms.
local token = os.getenv("DV_TOKEN")
if token and token ~= "" then
  wrk.headers["Authorization"] = "Bearer " .. token
end
wrk.headers["Accept-Language"] = "ar"

done = function(summary, latency, requests)
  local seconds = summary.duration / 1e6
  local failed = summary.errors.status + summary.errors.connect + summary.errors.read
    + summary.errors.write + summary.errors.timeout
  io.write(string.format("RESULT %.0f %.2f %d %.2f\n", summary.requests / seconds,
    latency:percentile(99) / 1000, failed, latency:percentile(50) / 1000))
end
