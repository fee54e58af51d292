#!/usr/bin/env python3
"""The console's read-only methods that the agent answers, with parameters.

    methods.py URL CA_FILE > methods.tsv     (BENCH_AUTH: base64 of user:password)

Finds the adapters, ports, remote ports and LUNs through the agent itself,
then tries each read-only method below with the identifiers its parameters
name, in discovery order, and prints "METHOD<TAB>PARAMS" for the first
parameters that answer with a result and no error. A method that no
identifier makes answer is named on standard error with its last error and
left out. Every call has a time limit; nothing is changed on the agent.
"""
import itertools
import json
import os
import ssl
import sys
import urllib.request

# Method and parameter kinds, in the order the printout lists them: A an
# adapter (its WWN, or its MAC for a converged adapter), P a physical FC or
# FCoE port WWN, R a remote port WWN of that port, N a LUN of that remote
# port, M an Ethernet port MAC, F an FCoE port WWN, FM an FCoE port MAC,
# 0 the number 0. The first five are the main figures.
METHODS = [
    ("os.version", []),
    ("discovery.getAllHbasByHost", []),
    ("discovery.getPortByWwn", ["P"]),
    ("discovery.getDynamicIocStatistics", ["P"]),
    ("discovery.getHost", []),
    ("system.describe", []),
    ("discovery.getHbaByWwn", ["A"]),
    ("discovery.getAllPortsByHba", ["A"]),
    ("discovery.getFcByFcWwn", ["P"]),
    ("discovery.getAllFcByPort", ["P"]),
    ("discovery.getPortStatistics", ["P"]),
    ("discovery.getPortAuthentication", ["P"]),
    ("discovery.getAllRemotePorts", ["P", "P"]),
    ("discovery.getCompleteRemotePort", ["P", "P", "R"]),
    ("discovery.getAllLunsByRemotePort", ["P", "P", "R"]),
    ("discovery.getAllVPorts", ["P"]),
    ("discovery.getVPort", ["P", "P"]),
    ("discovery.getServerTime", []),
    ("discovery.getSyslogHostNames", []),
    ("discovery.getDynamicQosStatistics", ["P"]),
    ("discovery.getDynamicPortStatistics", ["P"]),
    ("discovery.getDynamicRemotePortStatistics", ["P", "P", "R"]),
    ("discovery.getDynamicVportStatistics", ["P", "P"]),
    ("discovery.getDynamicLogicalPortStatistics", ["P", "P"]),
    ("discovery.getDynamicFcpimIOPStatistics", ["P", "P", "R"]),
    ("discovery.getDynamicFcpimStatistics", ["P", "P", "R"]),
    ("discovery.getDynamicFabricStatistics", ["P"]),
    ("discovery.getDynamicPortAuthenticationStatistics", ["P"]),
    ("discovery.getBootOverSanByPort", ["P"]),
    ("discovery.getAdvPortDataByPort", ["P"]),
    ("discovery.getAdvAdapterData", ["A"]),
    ("discovery.getAllPCIFunctions", ["A"]),
    ("discovery.getFcoeByPort", ["F"]),
    ("discovery.getFcoeByFcoeWwn", ["F"]),
    ("discovery.getFcoeByFcoeMac", ["FM"]),
    ("discovery.getAllFcoeByPort", ["F"]),
    ("discovery.getDynamicFcoeStatistics", ["F"]),
    ("discovery.getDynamicFcpimModStatistics", ["P"]),
    ("discovery.getDynamicFirmwareStatistics", ["P"]),
    ("discovery.getDynamicTrunkingStatistics", ["A"]),
    ("discovery.getCompleteEthByPort", ["M"]),
    ("discovery.getCompleteEthByEthMac", ["M"]),
    ("discovery.getAllEthByPort", ["M"]),
    ("discovery.getLldp", ["M"]),
    ("discovery.getCee", ["M"]),
    ("discovery.getDynamicEthernetPortStatistics", ["M"]),
    ("discovery.getDynamicIOCEthernetStatistics", ["M"]),
    ("discovery.getDynamicLldpStatistics", ["M"]),
    ("discovery.getDynamicvHBAStatistics", ["F"]),
    ("discovery.getDynamicvNICStatistics", ["M"]),
    ("discovery.getDynamicvNICStatisticsForGraph", ["M"]),
    ("discovery.getDynamicAdvancedIoDataAtPPort", ["P"]),
    ("discovery.getDynamicAdvancedIoDataAtLPort", ["P", "P"]),
    ("discovery.getDynamicAdvancedIoDataAtRPort", ["P", "P", "R"]),
    ("discovery.getDynamicAdvancedIoDataAtLun", ["P", "P", "R", "N"]),
    ("discovery.getDriverUpdateStatusLog", []),
    ("discovery.getLunMaskDataByPort", ["P"]),
    ("discovery.getAdvancedIoProfile", ["P"]),
    ("event.getEventLog", ["0"]),
    ("event.getEventLogByTimestamp", ["0"]),
    ("diagnostics.getOpticsPOM", ["P"]),
    ("diagnostics.getOpticsSFP", ["P"]),
    ("diagnostics.getDPortTestResults", ["P"]),
]


class Agent:
    def __init__(self, url, ca_file, auth):
        self.url = url
        self.context = ssl.create_default_context(cafile=ca_file)
        self.auth = auth

    def call(self, method, params):
        body = json.dumps({"method": method, "params": params, "id": 1}).encode()
        request = urllib.request.Request(self.url, data=body, method="POST")
        request.add_header("Content-Type", "application/json")
        request.add_header("Authorization", "Basic " + self.auth)
        with urllib.request.urlopen(request, context=self.context, timeout=30) as answer:
            return json.loads(answer.read())

    def result(self, method, params):
        """The call's result, or None when it answers with an error."""
        answer = self.call(method, params)
        if "result" not in answer or answer.get("error") not in (None, ""):
            return None
        return answer["result"]


def discover(agent):
    """Identifiers of each kind, in discovery order; R and N per port and
    remote port, as (port, remote port[, LUN]) tuples."""
    kinds = {"A": [], "P": [], "F": [], "FM": [], "M": [], "PR": [], "PRN": []}
    for hba in agent.result("discovery.getAllHbasByHost", []) or []:
        data = hba.get("hbaData", {})
        adapter = data.get("wwn") or data.get("hbaMAC")
        if not adapter:
            continue
        kinds["A"].append(adapter)
        for port in agent.result("discovery.getAllPortsByHba", [adapter]) or []:
            wwn = port.get("wwn")
            if wwn:
                kinds["P"].append(wwn)
                if port.get("isFCoE"):
                    kinds["F"].append(wwn)
            if port.get("localPortMAC"):
                kinds["M"].append(port["localPortMAC"])
    for wwn in kinds["F"]:
        fcoe = agent.result("discovery.getFcoeByPort", [wwn]) or {}
        mac = fcoe.get("fcoePortData", {}).get("fcoeMacAddress") if isinstance(fcoe, dict) else None
        if mac:
            kinds["FM"].append(mac)
    for wwn in kinds["P"]:
        for rport in agent.result("discovery.getAllRemotePorts", [wwn, wwn]) or []:
            remote = rport.get("remotePortWwn")
            if not remote:
                continue
            kinds["PR"].append((wwn, remote))
            for lun in agent.result("discovery.getAllLunsByRemotePort", [wwn, wwn, remote]) or []:
                kinds["PRN"].append((wwn, remote, str(lun.get("number", 0))))
    return kinds


def candidates(kinds, shape):
    """Every parameter list of the given shape, in discovery order."""
    if "N" in shape:
        for p, r, n in kinds["PRN"]:
            yield [{"P": p, "R": r, "N": n}[k] for k in shape]
    elif "R" in shape:
        for p, r in kinds["PR"]:
            yield [{"P": p, "R": r}[k] for k in shape]
    elif not shape:
        yield []
    else:
        distinct = sorted(set(shape), key=shape.index)
        pools = [kinds[k] if k in kinds else [int(k)] for k in distinct]
        for values in itertools.product(*pools):
            chosen = dict(zip(distinct, values))
            yield [chosen[k] for k in shape]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    agent = Agent(sys.argv[1], sys.argv[2], os.environ.get("BENCH_AUTH", ""))
    kinds = discover(agent)
    for method, shape in METHODS:
        last = None
        for params in candidates(kinds, shape):
            answer = agent.call(method, params)
            if "result" in answer and answer.get("error") in (None, ""):
                print("%s\t%s" % (method, json.dumps(params)))
                break
            last = answer.get("error")
        else:
            message = last.get("message", "") if isinstance(last, dict) else last
            print("bench: %s: no answer on the default topology (%s)" % (method, message),
                  file=sys.stderr)


if __name__ == "__main__":
    main()
