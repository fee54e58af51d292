-- wrk script: JSON-RPC calls over keep-alive connections.
-- Environment: BENCH_AUTH (base64 of user:password), BENCH_METHOD, and
-- BENCH_PARAMS (the JSON array of the call's parameters, default []).
local method = os.getenv("BENCH_METHOD") or "system.describe"
local params = os.getenv("BENCH_PARAMS") or "[]"
wrk.method = "POST"
wrk.path = "/JSONRPCServiceApp/JSON-RPC"
wrk.body = '{"method": "' .. method .. '", "params": ' .. params .. ', "id": 1}'
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Connection"] = "keep-alive"
wrk.headers["Authorization"] = "Basic " .. (os.getenv("BENCH_AUTH") or "")

function response(status, headers, body)
  if status ~= 200 then
    io.stderr:write("unexpected status " .. status .. "\n")
  end
end
