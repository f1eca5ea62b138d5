# The faulty link of the fault scripts (sourced): two network namespaces of their own joined by a delayed, jittery, lossy wire.
# Usage: source netns.sh; netns_up DELAY_MS JITTER_MS LOSS_PERCENT
# Then the players run in namespace $ns_c (address $addr_c), the relay in $ns_r ($addr_r);
# in_c CMD... and in_r CMD... run a command there. Processes whose ids go into netns_pids,
# and everything left in the namespaces, are killed at exit, and the namespaces and the
# scratch folder $netns_dir removed. Needs root, ip, vde_switch, wirefilter and nft; without
# them the script reports itself skipped (77).
# Topology: namespace X bridges each side to a tap, and wirefilter carries the frames between
# the two taps with DELAY_MS (+-JITTER_MS) each way; nftables in C drops LOSS_PERCENT % of the
# UDP packets in each direction.
netns_skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || netns_skip "needs root for network namespaces"
for t in ip vde_switch wirefilter nft ping timeout; do command -v "$t" >/dev/null || netns_skip "$t is not installed"; done

netns_tag="pn$$"
ns_c="${netns_tag}c" ns_r="${netns_tag}r" ns_x="${netns_tag}x"
addr_c=10.213.7.1 addr_r=10.213.7.2
netns_dir="$(mktemp -d)"
netns_pids=()
netns_cleanup() {
  for p in "${netns_pids[@]}"; do kill "$p" 2>/dev/null; done
  for ns in "$ns_x" "$ns_c" "$ns_r"; do
    for p in $(ip netns pids "$ns" 2>/dev/null); do kill "$p" 2>/dev/null; done
  done
  sleep 0.2
  for ns in "$ns_x" "$ns_c" "$ns_r"; do
    for p in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$p" 2>/dev/null; done
    ip netns del "$ns" 2>/dev/null
  done
  rm -rf "$netns_dir"
}
trap netns_cleanup EXIT
in_c() { ip netns exec "$ns_c" "$@"; }
in_r() { ip netns exec "$ns_r" "$@"; }

netns_up() {
  local delay="$1" jitter="$2" loss="$3"
  ip netns add "$ns_c" 2>/dev/null || netns_skip "cannot create network namespaces here"
  ip netns add "$ns_r" && ip netns add "$ns_x" || exit 1
  set -e
  ip link add vc0 netns "$ns_c" type veth peer name vc1 netns "$ns_x"
  ip link add vr0 netns "$ns_r" type veth peer name vr1 netns "$ns_x"
  local X="ip netns exec $ns_x"
  $X ip tuntap add dev ta mode tap
  $X ip tuntap add dev tb mode tap
  $X ip link add brc type bridge
  $X ip link add brr type bridge
  $X ip link set vc1 master brc
  $X ip link set ta master brc
  $X ip link set vr1 master brr
  $X ip link set tb master brr
  for d in lo vc1 vr1 ta tb brc brr; do $X ip link set "$d" up; done
  in_c ip addr add "$addr_c/24" dev vc0
  in_r ip addr add "$addr_r/24" dev vr0
  for ns in "$ns_c" "$ns_r"; do ip netns exec "$ns" ip link set lo up; done
  in_c ip link set vc0 up
  in_r ip link set vr0 up
  $X vde_switch --daemon --hub --tap ta --sock "$netns_dir/sw" </dev/null >"$netns_dir/switch.log" 2>&1
  for i in $(seq 50); do [ -e "$netns_dir/sw" ] && break; sleep 0.05; done
  $X setsid -f sh -c "sleep infinity | wirefilter -v $netns_dir/sw:tap://tb -d $delay+$jitter" </dev/null >"$netns_dir/wire.log" 2>&1
  in_c nft -f - <<NFT
table inet loss {
  chain out { type filter hook output priority 0; meta l4proto udp numgen random mod 100 < $loss drop; }
  chain in { type filter hook input priority 0; meta l4proto udp numgen random mod 100 < $loss drop; }
}
NFT
  set +e
  # The link must carry traffic before anything starts.
  local ok=0
  for i in $(seq 40); do
    if in_c ping -c 1 -W 1 "$addr_r" >"$netns_dir/ping.log" 2>&1; then ok=1; break; fi
  done
  [ $ok -eq 1 ] || { cat "$netns_dir"/*.log; echo "the delayed link never carried a ping"; exit 1; }
  # The first answer also waited for address resolution over the link; measure again.
  in_c ping -c 5 -i 0.2 -W 2 "$addr_r" 2>&1 | grep -E "^rtt|packet loss" | sed 's/^/link: /'
}
