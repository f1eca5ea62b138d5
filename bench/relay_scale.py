#!/usr/bin/env python3
"""How rooms held grow with --workers: pindol-relay as its own process, load in others, all pinned.

For each worker count the relay is started afresh (the real program, on loopback, free ports),
each room-host thread pinned to a core of its own and the relay's other threads (front sockets,
main loop, metrics) to one more. Load players run in relay_load processes pinned to the
remaining cores. Rooms of two are stepped up, per worker, until the p99 of the relayed event
trip crosses the goal (or events go missing, or players fail to pair); the last step under it
is the figure. Each step is measured over a few windows and the median one is taken. Per step: p99, each worker's busy share (from the relay's /metrics), and how busy
the load cores were, so a saturated load generator shows instead of passing for the relay's
limit. Prints one JSON line per step to stderr and a summary table (and --json FILE) at the end.

Usage: bench/relay_scale.py [--build DIR] [--workers 1,2,4,8] [--rooms-start 100]
                            [--rooms-step 100] [--max-rooms 1000] [--players N ...]
  --players N: instead of stepping, one run of N players (rooms of two) at the largest worker count.
"""
import argparse
import json
import os
import re
import signal
import subprocess
import sys
import time
import urllib.request

GOAL_P99_MS = 5.0


def metric_values(text, name):
    out = {}
    for line in text.splitlines():
        if line.startswith(name):
            m = re.match(r'%s(\{[^}]*\})?\s+(\S+)' % re.escape(name), line)
            if m:
                out[m.group(1) or ""] = float(m.group(2))
    return out


def fetch(port):
    with urllib.request.urlopen("http://127.0.0.1:%d/metrics" % port, timeout=5) as r:
        return r.read().decode()


def worker_busy(text):
    vals = metric_values(text, "pindol_relay_worker_busy_seconds_total")
    return [v for _, v in sorted(vals.items(), key=lambda kv: int(re.search(r'\d+', kv[0]).group()))]


def run_queue_wait(tids):
    """Seconds each task has spent runnable but waiting for its core (another program on it)."""
    out = []
    for pid, tid in tids:
        try:
            with open("/proc/%d/task/%d/schedstat" % (pid, tid)) as f:
                out.append(int(f.read().split()[1]) / 1e9)
        except OSError:
            out.append(0.0)
    return out


def pin_relay(pid, worker_cores, rest_core):
    """Each room-host thread on its own core, every other relay thread on rest_core; the
    room-host thread ids in worker order."""
    room = []
    for tid in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
            name = f.read().strip()
        m = re.match(r"room-host-(\d+)", name)
        if m:
            room.append((int(m.group(1)), int(tid)))
        else:
            os.sched_setaffinity(int(tid), {rest_core})
    for index, tid in room:
        os.sched_setaffinity(tid, {worker_cores[index]})
    return [tid for _, tid in sorted(room)]


def start_relay(binary, workers, cores):
    args = ["taskset", "-c", ",".join(map(str, cores)), binary, "--listen", "127.0.0.1:0", "--workers",
            str(workers), "--metrics", "127.0.0.1:0", "--per-address", "0", "--handshakes-per-address", "0",
            "--claims-per-address", "0", "--max-peers", "4095", "--summary", "3600"]
    p = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    port = metrics = None
    deadline = time.time() + 10
    while time.time() < deadline and (port is None or metrics is None):
        line = p.stdout.readline()
        if not line:
            break
        m = re.search(r"listening on [\d.]+:(\d+)", line)
        if m:
            port = int(m.group(1))
        m = re.search(r"metrics: .* http://[\d.]+:(\d+)", line)
        if m:
            metrics = int(m.group(1))
    if port is None or metrics is None:
        p.kill()
        raise RuntimeError("the relay did not start")
    return p, port, metrics


def percentile(hist, p):
    total = sum(hist.values())
    if total == 0:
        return float("nan")
    want = p * total
    seen = 0
    for bucket in sorted(hist):
        seen += hist[bucket]
        if seen >= want:
            return (bucket + 1) * 0.01  # ms, the bucket's upper edge
    return max(hist) * 0.01


def idlest_first(cores, seconds=0.5):
    """The cores in order of how idle they were over a moment: on a shared machine another
    program may hold a core (pinned there, or simply busy), and a room host or a load process
    pinned to it would measure that program instead."""
    def sample():
        idle = {}
        with open("/proc/stat") as f:
            for line in f:
                m = re.match(r"cpu(\d+)\s+(.*)", line)
                if m:
                    v = [int(x) for x in m.group(2).split()]
                    idle[int(m.group(1))] = v[3] + v[4]  # idle and iowait
        return idle
    before = sample()
    time.sleep(seconds)
    after = sample()
    return sorted(cores, key=lambda c: -(after.get(c, 0) - before.get(c, 0)))


def run_step(a, workers, rooms, all_cores):
    all_cores = idlest_first(all_cores)
    worker_cores = all_cores[:workers]
    # The relay's other threads (the front, idle once the players are in) may share the last
    # worker's core, to leave one more core to the load.
    rest_core = worker_cores[-1] if a.rest_with_worker else all_cores[workers]
    load_cores = all_cores[workers + (0 if a.rest_with_worker else 1):]
    players = rooms * 2
    relay, port, metrics_port = start_relay(a.relay, workers, sorted(set(worker_cores + [rest_core])))
    try:
        room_tids = pin_relay(relay.pid, worker_cores, rest_core)
        if len(room_tids) != workers:
            raise RuntimeError("found %d room-host threads, expected %d" % (len(room_tids), workers))
        procs = max(1, min(len(load_cores) * a.procs_per_core, (players + a.per_process - 1) // a.per_process))
        # Time to connect everyone: each load process connects 4,000 a second; the relay matches
        # a few thousand a second. Then a settling second before the window.
        warmup = 3.0 + players / min(1000.0, a.arrivals)
        measure_at = time.clock_gettime(time.CLOCK_MONOTONIC) + warmup
        loads = []
        for i in range(procs):
            n = players // procs + (1 if i < players % procs else 0)
            core = load_cores[i % len(load_cores)]
            loads.append(subprocess.Popen(
                ["taskset", "-c", str(core), a.load, "--port", str(port), "--players", str(n), "--measure-at",
                 "%.3f" % measure_at, "--measure-seconds", str(a.measure), "--windows", str(a.windows),
                 "--connects-per-second", str(max(20, a.arrivals // procs))],
                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True))
        busy = []
        spread = []
        for w in range(a.windows + 1):
            at = measure_at + w * a.measure
            time.sleep(max(0.0, at - time.clock_gettime(time.CLOCK_MONOTONIC)))
            text = fetch(metrics_port)
            spread = [int(v) for _, v in sorted(metric_values(text, "pindol_relay_worker_connections").items(),
                                                key=lambda kv: int(re.search(r'\d+', kv[0]).group()))]
            busy.append((time.clock_gettime(time.CLOCK_MONOTONIC), worker_busy(text),
                         run_queue_wait([(relay.pid, t) for t in room_tids]),
                         run_queue_wait([(p.pid, p.pid) for p in loads])))
        results = []
        for p in loads:
            out, err = p.communicate(timeout=60)
            lines = [json.loads(l) for l in out.strip().splitlines() if l.startswith("{")]
            if p.returncode != 0 or len(lines) != a.windows:
                raise RuntimeError("a load process failed: %s" % err.strip()[-400:])
            results.append(lines)
    finally:
        relay.send_signal(signal.SIGINT)
        try:
            relay.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            relay.kill()
            relay.communicate()
    windows = []
    for w in range(a.windows):
        hist = {}
        for proc in results:
            for k, v in proc[w]["histogram"].items():
                hist[int(k)] = hist.get(int(k), 0) + v
        sent = sum(proc[w]["sent"] for proc in results)
        received = sum(proc[w]["received"] for proc in results)
        # Load cores: CPU of the processes on each core over the window.
        per_core = {}
        for i, proc in enumerate(results):
            c = load_cores[i % len(load_cores)]
            per_core[c] = per_core.get(c, 0.0) + proc[w]["cpu_s"] / proc[w]["window_s"]
        (t0, b0, q0, l0), (t1, b1, q1, l1) = busy[w], busy[w + 1]
        windows.append({
            "p50_ms": percentile(hist, 0.50), "p99_ms": percentile(hist, 0.99),
            "relayed": received / sent if sent else 0.0, "events_per_s": received / a.measure,
            "worker_busy": [round((y - x) / (t1 - t0), 3) for x, y in zip(b0, b1)],
            # Share of the window each room-host thread, and the worst load process, was ready
            # to run but its core was taken by another program: on a quiet machine near 0.
            "worker_waiting": [round((y - x) / (t1 - t0), 3) for x, y in zip(q0, q1)],
            "load_waiting_max": round(max((y - x) / (t1 - t0) for x, y in zip(l0, l1)), 3),
            "load_core_busy_max": round(max(per_core.values()), 3),
            "load_core_busy_mean": round(sum(per_core.values()) / len(per_core), 3),
        })
    # The median window stands for the step: one window spoilt by another program's burst on
    # a shared machine neither passes nor fails it.
    median = sorted(windows, key=lambda x: x["p99_ms"])[len(windows) // 2]
    step = {"workers": workers, "rooms": rooms, "players": players,
            "paired": min(sum(proc[-1]["paired"] for proc in results), players),
            "failed": sum(proc[-1]["failed"] for proc in results),
            "front_lost": sum(w["front_lost"] for proc in results for w in proc),
            "load_procs": len(results), "load_cores": len(set(load_cores[i % len(load_cores)]
                                                              for i in range(len(results))))}
    step["worker_connections"] = spread
    step["worker_cores"] = worker_cores
    step.update(median)
    step["window_p99_ms"] = [w["p99_ms"] for w in windows]
    return step


def passes(step):
    return (step["p99_ms"] < GOAL_P99_MS and step["relayed"] >= 0.99 and step["paired"] >= 0.99 * step["players"])


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(root, "build-bench"))
    ap.add_argument("--workers", default="1,2,4,8")
    ap.add_argument("--rooms-start", type=int, default=100, help="rooms per worker at the first step")
    ap.add_argument("--rooms-step", type=int, default=100, help="rooms per worker added each step")
    ap.add_argument("--max-rooms", type=int, default=1200, help="rooms per worker at most")
    ap.add_argument("--measure", type=float, default=4.0, help="seconds of each window")
    ap.add_argument("--windows", type=int, default=3, help="windows a step, the median one taken")
    ap.add_argument("--per-process", type=int, default=500, help="players per load process at most")
    ap.add_argument("--procs-per-core", type=int, default=2)
    ap.add_argument("--players", type=int, default=0)
    ap.add_argument("--arrivals", type=int, default=3000, help="players connecting a second, all load processes together")
    ap.add_argument("--rest-with-worker", action="store_true",
                    help="the relay's front threads on the last worker's core, one more core for the load")
    ap.add_argument("--json")
    a = ap.parse_args()
    a.relay = os.path.join(a.build, "server", "pindol-relay")
    a.load = os.path.join(a.build, "bench", "relay_load")
    if not (os.path.exists(a.relay) and os.path.exists(a.load)):
        # A fresh checkout: the release build of the two programs this needs.
        subprocess.run(["cmake", "-S", root, "-B", a.build, "-DCMAKE_BUILD_TYPE=Release", "-DPINDOL_TESTS=OFF",
                        "-DPINDOL_BENCH=ON"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", a.build, "-j", "5", "--target", "pindol-relay", "relay_load"], check=True,
                       stdout=subprocess.DEVNULL)
    cores = sorted(os.sched_getaffinity(0))
    counts = [int(w) for w in a.workers.split(",")]
    print("cores available: %d (%s)" % (len(cores), ",".join(map(str, cores))), file=sys.stderr)
    rows = []
    if a.players:
        w = max(counts)
        step = run_step(a, w, a.players // 2, cores)
        print(json.dumps(step), file=sys.stderr)
        rows.append({"held": step, "over": None})
    else:
        for w in counts:
            if w + 2 > len(cores):
                print("skipping %d workers: %d cores leave no room for load" % (w, len(cores)), file=sys.stderr)
                continue
            held = over = None
            per = a.rooms_start
            while per <= a.max_rooms:
                step = run_step(a, w, per * w, cores)
                print(json.dumps(step), file=sys.stderr)
                if passes(step):
                    held = step
                    per += a.rooms_step
                else:
                    over = step
                    break
            rows.append({"held": held, "over": over})
    print("%-8s %-11s %-7s %-8s %-38s %-10s %-s" % ("workers", "rooms held", "p99 ms", "per wkr",
                                                     "busy per worker (waiting for its core)", "load cores",
                                                     "load core busy max / mean"))
    base = None
    for r in rows:
        h = r["held"]
        if not h:
            print("none held under %.0f ms: %s" % (GOAL_P99_MS, json.dumps(r["over"])))
            continue
        if base is None:
            base = h["rooms"] / h["workers"]
        busy = ",".join("%.2f(%.2f)" % bw for bw in zip(h["worker_busy"], h["worker_waiting"]))
        print("%-8d %-11d %-7.2f %-8.0f %-38s %-10d %.2f / %.2f   (%.2fx linear)" % (
            h["workers"], h["rooms"], h["p99_ms"], h["rooms"] / h["workers"], busy, h["load_cores"],
            h["load_core_busy_max"], h["load_core_busy_mean"], h["rooms"] / (base * h["workers"])))
        if r["over"]:
            o = r["over"]
            print("         next step %d rooms: p99 %.2f ms, relayed %.3f, paired %d of %d" % (
                o["rooms"], o["p99_ms"], o["relayed"], o["paired"], o["players"]))
    if a.json:
        with open(a.json, "w") as f:
            json.dump(rows, f, indent=1)


if __name__ == "__main__":
    main()
