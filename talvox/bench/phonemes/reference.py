"""How closely Talvox's phonemes follow those of the voice format's own runtime (piper-tts).

For each built-in voice configuration, every text of three sets is phonemized by Talvox (its library's
text flow: the speakable rewrite, Talvox_TextToIPA, and the ids of each phrase, through
talvox_phoneme_dump) and by the runtime (its eSpeak NG phonemizer in the configuration's own
"espeak"."voice", and its phoneme ids). Prints the share of identical words, sentences and id
sequences, and the commonest differences. Runs in an environment that has piper-tts; the runtime is
a measuring stick here, nothing of Talvox depends on it.
"""

import argparse
import collections
import difflib
import json
import random
import re
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
TALVOX = HERE.parents[1]
MARKS = ",.!?;:"
# English prose that every Debian system ships (base-files).
PROSE = [Path("/usr/share/common-licenses") / name for name in ("GPL-3", "GFDL-1.3", "Apache-2.0")]


def benchmark_sentences(path):
    rows = []
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.strip() and not line.startswith("#"):
            rows.append(line.split("\t")[1])
    return rows


def telephony(path):
    """The airline telephony designators of the supplement, as written."""
    names = []
    for line in path.read_text(encoding="utf-8").splitlines():
        m = re.match(r"^([^#\t]+)\t(?:[^#\t]*\t)?# [A-Z]{3} ", line)
        if m:
            names.append(m.group(1).strip())
    return names


def clearances(count, callsigns, seed=7):
    """Controller's clearances and instructions as typed, from tables (the same ones for a seed)."""
    rng = random.Random(seed)
    runways = [f"{n:02d}{s}" for n in (1, 4, 9, 10, 13, 16, 18, 22, 24, 27, 28, 31, 33, 36) for s in ("", "L", "R", "C")]
    places = ["Departure", "Approach", "Tower", "Ground", "Center", "Clearance", "Radar", "Director", "Control"]
    fixes = ["BOSCO", "MERIT", "LENDY", "ROBUC", "HAPIE", "KENNEDY", "CAMRN", "DIXIE", "PARCH", "WAVEY"]
    taxiways = ["A", "B", "C", "D", "E", "F", "G", "H", "J", "K", "L", "M", "N", "P", "Q", "S", "T", "V", "W", "Z"]

    def freq():
        return f"1{rng.randint(18, 35)}.{rng.choice(['0', '05', '1', '15', '2', '25', '3', '35', '4', '45', '5', '55', '6', '65', '7', '75', '8', '85', '9', '95'])}"

    templates = [
        lambda: f"climb and maintain FL{rng.randrange(180, 420, 10)}.",
        lambda: f"descend and maintain {rng.randrange(2000, 17000, 500)}.",
        lambda: f"turn left heading {rng.randrange(10, 361, 10):03d}.",
        lambda: f"turn right heading {rng.randrange(10, 361, 10):03d}, vectors for the ILS RWY {rng.choice(runways)}.",
        lambda: f"contact {rng.choice(places)} {freq()}.",
        lambda: f"squawk {rng.randint(0, 7)}{rng.randint(0, 7)}{rng.randint(0, 7)}{rng.randint(0, 7)}.",
        lambda: f"RWY {rng.choice(runways)}, cleared to land, wind {rng.randrange(10, 361, 10):03d} at {rng.randint(3, 25)}.",
        lambda: f"RWY {rng.choice(runways)}, cleared for takeoff.",
        lambda: f"line up and wait RWY {rng.choice(runways)}.",
        lambda: f"taxi to RWY {rng.choice(runways)} via {rng.choice(taxiways)}, {rng.choice(taxiways)}, hold short of RWY {rng.choice(runways)}.",
        lambda: f"altimeter {rng.randint(2970, 3040)}.",
        lambda: f"QNH {rng.randint(990, 1035)}.",
        lambda: f"proceed direct {rng.choice(fixes)}, maintain {rng.randrange(3000, 12000, 1000)} until established.",
        lambda: f"reduce speed to {rng.randrange(160, 260, 10)} knots.",
        lambda: f"traffic, {rng.randint(1, 12)} o'clock, {rng.randint(2, 10)} miles, opposite direction.",
        lambda: f"go around, climb and maintain {rng.randrange(2000, 5000, 1000)}.",
        lambda: f"hold at {rng.choice(fixes)} as published, expect further clearance at {rng.randint(10, 23)}{rng.randrange(0, 60, 5):02d}.",
        lambda: "say again.",
        lambda: f"cleared ILS RWY {rng.choice(runways)} approach.",
        lambda: "radar contact.",
    ]
    out = []
    for _ in range(count):
        call = f"{rng.choice(callsigns)} {rng.randint(1, 9999)}"
        parts = [rng.choice(templates)() for _ in range(rng.choice((1, 1, 2)))]
        out.append(f"{call}, " + " ".join(parts))
    return out


def prose(paths):
    """Sentences of English texts, without those holding digits or symbols that Talvox drops and the
    runtime reads; quotes and brackets go."""
    text = " ".join(re.sub(r"\s+", " ", p.read_text(encoding="utf-8")) for p in paths if p.exists())
    text = re.sub(r'["()]', "", text)
    sentences = []
    for s in re.split(r"(?<=[.!?])\s+", text):
        s = s.strip()
        if len(s.split()) >= 3 and re.fullmatch(r"[A-Za-z ,.;:!?'\-]+", s):
            sentences.append(s)
    return sentences


def words_of(ipa):
    return [w.strip(MARKS) for w in ipa.split() if w.strip(MARKS)]


def text_words(text):
    return re.findall(r"[A-Za-z'-]+", text)


def same_sentence(a, b):
    def norm(s):
        s = re.sub(r"\s+", " ", s).strip()
        return re.sub(r" ([,.!?;:])", r"\1", s)
    return norm(a) == norm(b)


def build_configs(build):
    """(config, lexicon, configuration file) of each built-in voice of the build, from its manifest."""
    manifest = build / "talvox" / "voices.json"
    if not manifest.exists():
        raise SystemExit(f"{manifest}: no voice manifest (configure the build first, or give it with --build)")
    seen = {}
    for v in json.loads(manifest.read_text(encoding="utf-8"))["voices"]:
        seen.setdefault(int(v["config"]), (int(v["lexicon"]), Path(v["config_file"])))
    return [(c, lex, f) for c, (lex, f) in sorted(seen.items())]


class Runtime:
    def __init__(self, config_file):
        from piper.config import PiperConfig
        from piper.phoneme_ids import phonemes_to_ids
        from piper.phonemize_espeak import EspeakPhonemizer

        self.config = PiperConfig.from_dict(json.loads(config_file.read_text(encoding="utf-8")))
        self.phonemizer = EspeakPhonemizer()
        self.to_ids = phonemes_to_ids

    def run(self, text):
        sentences = self.phonemizer.phonemize(self.config.espeak_voice, text,
                                              vowel_clusters=self.config.vowel_clusters)
        ipa = " ".join("".join(s).strip() for s in sentences)
        ids = [self.to_ids(s, self.config.phoneme_id_map) for s in sentences]
        return ipa, ids


def talvox(dump, lexicon, config, texts, style):
    proc = subprocess.run([str(dump), "--lexicon", str(lexicon), "--config", str(config), "--style", style],
                          input="\n".join(texts) + "\n", capture_output=True, text=True, check=True)
    rows = []
    for line in proc.stdout.splitlines():
        words, ipa, ids = line.split("\t")
        rows.append((words, ipa, [[int(i) for i in p.split()] for p in ids.split(" | ") if p]))
    if len(rows) != len(texts):
        raise SystemExit(f"talvox_phoneme_dump gave {len(rows)} lines for {len(texts)} texts")
    return rows


def deliberate_readings(dump, lexicon, config, runtime, deliberate):
    """(Talvox's words, the runtime's words) of each deliberate entry: as the line gives them, or as
    the two read the word alone."""
    readings = {}
    alone = [w for w, given in deliberate.items() if not given]
    for w, (_, ipa, _) in zip(alone, talvox(dump, lexicon, config, alone, "none")):
        readings[(tuple(words_of(ipa)), tuple(words_of(runtime.run(w)[0])))] = w.lower()
    for w, given in deliberate.items():
        if given:
            readings[(tuple(given[0].split()), tuple(given[1].split()))] = w.lower()
    return readings


def compare(rows, runtime, deliberate):
    """`deliberate` maps (Talvox's words, the runtime's words) of an entry changed on purpose to it."""
    stats = collections.Counter()
    differences = collections.Counter()
    for words, ipa, ids in rows:
        theirs, their_ids = runtime.run(words)
        mine_w, their_w, spelled = words_of(ipa), words_of(theirs), text_words(words)
        matcher = difflib.SequenceMatcher(a=mine_w, b=their_w, autojunk=False)
        total = max(len(mine_w), len(their_w))
        same = sum(b.size for b in matcher.get_matching_blocks())
        excused = 0
        for op, a0, a1, b0, b1 in matcher.get_opcodes():
            if op == "equal":
                continue
            on_purpose = deliberate.get((tuple(mine_w[a0:a1]), tuple(their_w[b0:b1])))
            if on_purpose:
                excused += max(a1 - a0, b1 - b0)
                differences[(on_purpose, " ".join(mine_w[a0:a1]), " ".join(their_w[b0:b1]))] += 1
                continue
            for k in range(max(a1 - a0, b1 - b0)):
                a = mine_w[a0 + k] if a0 + k < a1 else ""
                b = their_w[b0 + k] if b0 + k < b1 else ""
                word = spelled[a0 + k].lower() if len(spelled) == len(mine_w) and a0 + k < a1 else "?"
                differences[(word, a, b)] += 1
        stats["words"] += total
        stats["same words"] += same
        stats["same or deliberate"] += same + excused
        stats["sentences"] += 1
        stats["same sentences"] += same_sentence(ipa, theirs)
        stats["same ids"] += ids == their_ids
    return stats, differences


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", type=Path, default=TALVOX.parent / "build")
    ap.add_argument("--sentences", type=Path, default=TALVOX / "bench" / "intelligibility" / "sentences.tsv")
    ap.add_argument("--supplement", type=Path, default=TALVOX / "resources" / "aviation_words.txt")
    ap.add_argument("--clearances", type=int, default=800, help="generated clearances (default 800)")
    ap.add_argument("--prose", type=Path, nargs="*", default=PROSE,
                    help="English texts (default: " + ", ".join(str(p) for p in PROSE) + ")")
    ap.add_argument("--configs", help="comma-separated configuration ids to check (default: every built-in one)")
    ap.add_argument("--dump", type=Path, help="talvox_phoneme_dump (default: the build's)")
    ap.add_argument("--top", type=int, default=25, help="differences to list per configuration")
    ap.add_argument("--deliberate", type=Path, default=HERE / "deliberate.tsv",
                    help="words whose reading differs on purpose (the word as written, [its reading, the "
                         "runtime's,] why; tab-separated)")
    ap.add_argument("--differences", type=Path, help="write every difference (tsv) here")
    args = ap.parse_args()

    try:
        import piper  # noqa: F401
    except ImportError:
        raise SystemExit(f"{sys.executable} has no piper-tts: give the environment with --venv")
    dump = args.dump or args.build / "bin" / "talvox_phoneme_dump"
    deliberate = {}
    if args.deliberate.exists():
        for line in args.deliberate.read_text(encoding="utf-8").splitlines():
            if line.strip() and not line.startswith("#"):
                # word, why; or word, Talvox's reading, the runtime's reading, why
                fields = line.split("\t")
                deliberate[fields[0]] = (fields[1], fields[2]) if len(fields) == 4 else None
    sets = [("benchmark", benchmark_sentences(args.sentences), "faa"),
            ("clearances", clearances(args.clearances, telephony(args.supplement)), "faa"),
            ("prose", prose(args.prose), "none")]
    print("texts: " + ", ".join(f"{name} {len(texts)}" for name, texts, _ in sets)
          + f" ({sum(len(t) for _, t, _ in sets)}); deliberate entries: {len(deliberate)}")
    wanted = {int(c) for c in args.configs.split(",")} if args.configs else None
    all_differences = []
    print(f"{'config':>6} {'lexicon':>7} {'set':<11} {'words':>7} {'same words':>10} {'w/o delib.':>10} "
          f"{'sentences':>9} {'same':>6} {'same ids':>8}")
    for config, lexicon, config_file in build_configs(args.build):
        if wanted and config not in wanted:
            continue
        runtime = Runtime(config_file)
        on_purpose = deliberate_readings(dump, lexicon, config, runtime, deliberate) if deliberate else {}
        total_stats = collections.Counter()
        total_diff = collections.Counter()
        for name, texts, style in sets:
            if not texts:
                continue
            stats, diff = compare(talvox(dump, lexicon, config, texts, style), runtime, on_purpose)
            total_stats += stats
            total_diff += diff
            report(config, lexicon, name, stats)
        report(config, lexicon, "all", total_stats)
        print(f"  commonest differences ({runtime.config.espeak_voice}; word: Talvox -> runtime):")
        for (word, mine, theirs), n in total_diff.most_common(args.top):
            mark = " (deliberate)" if word in {w.lower() for w in deliberate} else ""
            print(f"    {n:5d}  {word}: {mine or '-'} -> {theirs or '-'}{mark}")
        all_differences += [(config, n, *k) for k, n in total_diff.items()]
    if args.differences:
        with args.differences.open("w", encoding="utf-8") as f:
            for config, n, word, mine, theirs in sorted(all_differences, key=lambda r: (r[0], -r[1])):
                f.write(f"{config}\t{n}\t{word}\t{mine}\t{theirs}\n")


def report(config, lexicon, name, s):
    pct = lambda a, b: f"{100.0 * s[a] / s[b]:.1f}%" if s[b] else "-"
    print(f"{config:>6} {lexicon:>7} {name:<11} {s['words']:>7} {pct('same words', 'words'):>10} "
          f"{pct('same or deliberate', 'words'):>10} {s['sentences']:>9} {pct('same sentences', 'sentences'):>6} "
          f"{pct('same ids', 'sentences'):>8}")


if __name__ == "__main__":
    main()
