#!/usr/bin/env bash
# A two-player match through a delayed, jittery, lossy link between network namespaces of its own.
# Usage: faults.sh PINDOL_RELAY PINDOL_NETMATCH
# Needs root, ip, vde_switch, wirefilter and nft; without them it reports itself skipped (77).
# Topology: the players in namespace C, the relay in namespace R; between them, namespace X
# bridges each side to a tap, and wirefilter carries the frames between the two taps with
# 50 ms (+-10) each way; nftables in C drops 5 % of the packets in each direction.
set -uo pipefail
relay_bin="$1"
match_bin="$2"
skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root for network namespaces"
for t in ip vde_switch wirefilter nft ping timeout; do command -v "$t" >/dev/null || skip "$t is not installed"; done

tag="pn$$"
c="${tag}c" r="${tag}r" x="${tag}x"
dir="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for ns in "$x" "$c" "$r"; do
    for p in $(ip netns pids "$ns" 2>/dev/null); do kill "$p" 2>/dev/null; done
  done
  sleep 0.2
  for ns in "$x" "$c" "$r"; do ip netns del "$ns" 2>/dev/null; done
  rm -rf "$dir"
}
trap cleanup EXIT

ip netns add "$c" 2>/dev/null || skip "cannot create network namespaces here"
ip netns add "$r" && ip netns add "$x" || exit 1
set -e
ip link add vc0 netns "$c" type veth peer name vc1 netns "$x"
ip link add vr0 netns "$r" type veth peer name vr1 netns "$x"
X() { ip netns exec "$x" "$@"; }
X ip tuntap add dev ta mode tap
X ip tuntap add dev tb mode tap
X ip link add brc type bridge
X ip link add brr type bridge
X ip link set vc1 master brc
X ip link set ta master brc
X ip link set vr1 master brr
X ip link set tb master brr
for d in lo vc1 vr1 ta tb brc brr; do X ip link set "$d" up; done
ip netns exec "$c" ip addr add 10.213.7.1/24 dev vc0
ip netns exec "$r" ip addr add 10.213.7.2/24 dev vr0
for ns in "$c" "$r"; do ip netns exec "$ns" ip link set lo up; done
ip netns exec "$c" ip link set vc0 up
ip netns exec "$r" ip link set vr0 up
X vde_switch --daemon --hub --tap ta --sock "$dir/sw" </dev/null >"$dir/switch.log" 2>&1
for i in $(seq 50); do [ -e "$dir/sw" ] && break; sleep 0.05; done
X setsid -f sh -c "sleep infinity | wirefilter -v $dir/sw:tap://tb -d 50+10" </dev/null >"$dir/wire.log" 2>&1
ip netns exec "$c" nft -f - <<'NFT'
table inet loss {
  chain out { type filter hook output priority 0; meta l4proto udp numgen random mod 100 < 5 drop; }
  chain in { type filter hook input priority 0; meta l4proto udp numgen random mod 100 < 5 drop; }
}
NFT
set +e
# The link must carry traffic before the match starts.
ok=0
for i in $(seq 40); do
  if ip netns exec "$c" ping -c 1 -W 1 10.213.7.2 >"$dir/ping.log" 2>&1; then ok=1; break; fi
done
[ $ok -eq 1 ] || { cat "$dir"/*.log; echo "the delayed link never carried a ping"; exit 1; }
# The first answer also waited for address resolution over the link; measure again.
ip netns exec "$c" ping -c 5 -i 0.2 -W 2 10.213.7.2 2>&1 | grep -E "^rtt|packet loss" | sed 's/^/link: /'

ip netns exec "$r" "$relay_bin" --listen 10.213.7.2:5056 --summary 5 >"$dir/relay.log" 2>&1 &
pids+=($!)
sleep 0.5
timeout 50 ip netns exec "$c" "$match_bin" 10.213.7.2 5056 8
status=$?
echo "relay log:"; sed 's/^/  /' "$dir/relay.log" | tail -8
exit $status
