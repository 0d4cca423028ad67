"""The clinic-style nights' figures (bench/airscan-known-answer): each night's indices and each
kind's matching with the adult rules, the factory conditions' beside, the end-to-end AHI with
the stager's stages, and the held-out nights' figures against the goals.

  airscan_clinic_report.py NIGHTS "SEED:AHI ..." (tuned) "SEED:AHI ..." (held out)
"""
import json
import sys

folder, tuned, held = sys.argv[1], sys.argv[2].split(), sys.argv[3].split()
KINDS = ["obstructive", "central", "mixed", "hypopnea", "arousal", "leg_movement", "desaturation"]
GOAL = {"arousal": 0.85}
INDICES = [("ahi", "AHI"), ("odi3", "ODI3"), ("odi4", "ODI4"), ("plmi", "PLMI"), ("arousal_index", "arousal index")]


def load(name):
    return json.load(open(f"{folder}/out/{name}"))


def truth_indices(seed):
    rows = dict(line.strip().split(",", 1) for line in open(f"{folder}/clinic/clinic-{seed}.indices.csv") if "," in line)
    return rows


def within(found, truth, hours):
    """Within 5 % of the truth or 2 events, whichever is larger."""
    tolerance = max(0.05 * truth, 2 / hours if hours > 0 else 0)
    return abs(found - truth) <= tolerance + 1e-9, tolerance


def night(pair, label):
    seed = pair.split(":")[0]
    name = f"clinic-{seed}"
    r, f, e = load(f"{name}.json"), load(f"{name}.factory.json"), load(f"{name}.staged.json")
    seconds = open(f"{folder}/out/{name}.time").read().split()[-1]
    t, hours = r["truth"], r["tst_hours"]
    print(f"\n{name} ({label}): planned AHI {pair.split(':')[1]}, TST {hours:.2f} h, analysis {float(seconds):.2f} s; "
          f"O/C/M/H {r['obstructive']}/{r['central']}/{r['mixed']}/{r['hypopneas']} "
          f"(truth {t['obstructive']}/{t['central']}/{t['mixed']}/{t['hypopneas']}; factory "
          f"{f['obstructive']}/{f['central']}/{f['mixed']}/{f['hypopneas']})")
    out = {"indices": {}, "kinds": {}, "e2e": None, "seconds": float(seconds)}
    for key, text in INDICES:
        ok, tol = within(r[key], t[key], hours)
        out["indices"][key] = ok
        print(f"  {text:14s} {r[key]:6.2f}  truth {t[key]:6.2f}  (within {tol:5.2f})  {'met' if ok else 'NOT MET'}"
              f"   factory {f[key]:6.2f}")
    for k in KINDS:
        s, g = r["events"][k], f["events"][k]
        out["kinds"][k] = (s["truth"], s["found"], s["matched"])
        if s["truth"] == 0 and s["found"] == 0:
            continue
        goal = GOAL.get(k, 0.9)
        ok = s["sensitivity"] >= goal and s["precision"] >= goal
        print(f"  {k:14s} truth {s['truth']:4d} found {s['found']:4d} matched {s['matched']:4d}  sensitivity "
              f"{s['sensitivity']:.3f} precision {s['precision']:.3f} (goal {goal})  {'met' if ok else 'NOT MET'}"
              f"   factory {g['sensitivity']:.3f}/{g['precision']:.3f}")
    ti = truth_indices(seed)
    true_ahi = float(ti["AHI"])
    err = 100 * (e["ahi"] - true_ahi) / true_ahi if true_ahi > 0 else None
    ok = abs(e["ahi"] - true_ahi) <= max(0.10 * true_ahi, 2 / hours)
    out["e2e"] = ok
    print(f"  end to end (the stager's stages, TST {e['tst_hours']:.2f} h): AHI {e['ahi']:.2f} truth {true_ahi:.2f}"
          f" {'' if err is None else f'({err:+.1f} %)'} goal within 10 % (or 2 events)  {'met' if ok else 'NOT MET'}")
    return out


results = {"tuned": [night(p, "tuned on") for p in tuned], "held": [night(p, "held out") for p in held]}
for part, title in [("tuned", "the tuned seeds"), ("held", "the held-out seeds")]:
    rs = results[part]
    print(f"\nOver {title} ({len(rs)} nights):")
    for key, text in INDICES:
        n = sum(r["indices"][key] for r in rs)
        print(f"  {text:14s} within 5 % or 2 events on {n} of {len(rs)} nights   {'met' if n == len(rs) else 'NOT MET'}")
    for k in KINDS:
        tr = sum(r["kinds"][k][0] for r in rs)
        fo = sum(r["kinds"][k][1] for r in rs)
        ma = sum(r["kinds"][k][2] for r in rs)
        if tr == 0 and fo == 0:
            continue
        se, pr = (ma / tr if tr else 0), (ma / fo if fo else 0)
        goal = GOAL.get(k, 0.9)
        print(f"  {k:14s} truth {tr:5d} found {fo:5d} matched {ma:5d}  sensitivity {se:.3f} precision {pr:.3f}"
              f"   goal at least {goal}   {'met' if se >= goal and pr >= goal else 'NOT MET'}")
    n = sum(r["e2e"] for r in rs)
    print(f"  end-to-end AHI within 10 % on {n} of {len(rs)} nights   {'met' if n == len(rs) else 'NOT MET'}")
    worst = max(r["seconds"] for r in rs)
    print(f"  slowest 8-h analysis {worst:.2f} s (wall clock, with the file reading)   goal under 2 s   "
          f"{'met' if worst < 2 else 'NOT MET'}")
day = float(open(f"{folder}/out/clinic-day.time").read().split()[-1])
print(f"\n24-h clinic night (seed 26): analysis {day:.2f} s (wall clock, with the file reading)   goal under 6 s   "
      f"{'met' if day < 6 else 'NOT MET'}")
