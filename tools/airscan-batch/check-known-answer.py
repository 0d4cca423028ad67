"""The known-answer night through the runner: python3 check-known-answer.py RESULT.json.

Holds the runner to the night's planned truth: 5 each of obstructive, central and mixed apnoeas
and of hypopnoeas in sleep, ODI3 from its 10 dips, a PLMI from its 10 periodic movements, every
apnoea, hypopnoea, desaturation and leg movement of the truth found within 3 s of its onset, and
its 15 arousals found to within 2 in sleep, all but 2 of them within 3 s of their onset."""
import json
import sys

r = json.load(open(sys.argv[1]))
t, e, err = r["truth"], r["events"], r["index_error_pct"]
failures = []


def want(what, got, expected):
    print(f"{what}: {got} (expected {expected})")
    if got != expected:
        failures.append(what)


for kind, key in [("obstructive", "obstructive"), ("central", "central"), ("mixed", "mixed"), ("hypopneas", "hypopneas")]:
    want(f"{kind} in sleep", r[key], 5)
want("ODI3 error against 10 dips (%)", err["odi3"], 0.0)
want("desaturations matched", e["desaturation"]["matched"], 10)
want("PLMI error against 10 periodic movements (%)", err["plmi"], 0.0)
for kind in ["obstructive", "central", "mixed", "hypopnea", "desaturation", "leg_movement"]:
    want(f"{kind}: onsets within 3 s", e[kind]["matched"], e[kind]["truth"])
arousals, planned = round(r["arousal_index"] * r["tst_hours"]), round(t["arousal_index"] * r["tst_hours"])
print(f"arousals in sleep: {arousals} (expected {planned} +- 2)")
if abs(arousals - planned) > 2:
    failures.append("arousals in sleep")
print(f"arousals: onsets within 3 s: {e['arousal']['onset_matched']} of {e['arousal']['truth']} (expected {e['arousal']['truth'] - 2} or more)")
if e["arousal"]["onset_matched"] < e["arousal"]["truth"] - 2:
    failures.append("arousal onsets")
if failures:
    print("known-answer night: NOT MET: " + ", ".join(failures))
    sys.exit(1)
print("known-answer night: met")
