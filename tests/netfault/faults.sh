#!/usr/bin/env bash
# A two-player match through a delayed, jittery, lossy link between network namespaces of its own.
# Usage: faults.sh PINDOL_RELAY PINDOL_NETMATCH
# The link (netns.sh): 50 ms (+-10) each way, 5 % of the packets dropped in each direction.
set -uo pipefail
relay_bin="$1"
match_bin="$2"
source "$(dirname "$0")/netns.sh"
netns_up 50 10 5

in_r "$relay_bin" --listen "$addr_r:5056" --summary 5 >"$netns_dir/relay.log" 2>&1 &
netns_pids+=($!)
# The match starts once the relay says it listens (a loaded machine can take longer than a moment).
for i in $(seq 200); do grep -q "listening on" "$netns_dir/relay.log" 2>/dev/null && break; sleep 0.05; done
timeout 50 ip netns exec "$ns_c" "$match_bin" "$addr_r" 5056 8
status=$?
echo "relay log:"; sed 's/^/  /' "$netns_dir/relay.log" | tail -8
exit $status
