#!/usr/bin/env python3
"""Speaks air-traffic-control sentences with the built-in voices, the Piper runtime and eSpeak NG,
transcribes every recording with one speech recogniser and prints the word error rate of each voice
and condition: once with the noise off, and the median and range of runs with each voice's defaults.

Run it through ./intelligibility (which makes the virtual environment); README.md explains the rest.
"""

import argparse
import multiprocessing
import subprocess
import sys
import time
from concurrent.futures import ProcessPoolExecutor, as_completed
from dataclasses import dataclass, replace
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from scoring import Transcribed, beside, over_bound, read_details, read_sentences, table, tally  # noqa: E402
from speakers import (CONDITIONS, DEFAULT_CONDITIONS, FAA, ICAO, NOISE_OFF, Recording, SpeakTask,  # noqa: E402
                      Talvox, audio_seconds, speak)
from voices import read_voices  # noqa: E402

COMPARED = [("radio", "faa"), ("faa", "piper"), ("icao", "faa")]
SHORT_IDS = ["1", "4", "5", "7", "13", "19"]
SKIP = 77  # ctest's SKIP_RETURN_CODE
BANNER = "#" * 78


@dataclass(frozen=True)
class Plan:
    """What one measuring run speaks."""
    build: Path
    library: Path
    out: Path
    sentences: list
    conditions: list
    voices: list  # the trained voices of the build that were asked for
    runs: int  # runs with each voice's defaults, beside the one with the noise off
    given: dict  # scale name -> value that replaces the voice's default
    config_files: dict  # model -> configuration file for the phonemizer
    espeak: str
    espeak_voice: str


def parse_args(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", type=Path, default=HERE.parents[2] / "build", help="the build folder")
    ap.add_argument("--sentences", type=Path, default=HERE / "sentences.tsv")
    ap.add_argument("--out", type=Path, help="where the recordings go (default <build>/bench/intelligibility)")
    ap.add_argument("--voices", help="model ids (comma-separated; default: every trained voice of the build)")
    ap.add_argument("--conditions", default=",".join(DEFAULT_CONDITIONS),
                    help=f"of {','.join(CONDITIONS)} (default %(default)s)")
    ap.add_argument("--runs", type=int, default=3,
                    help="runs with each voice's own defaults, beside the one with the noise off (default 3)")
    ap.add_argument("--short", action="store_true",
                    help=f"the test run's form: sentences {','.join(SHORT_IDS)}, FAA words, noise off only")
    ap.add_argument("--ids", help="only these sentence ids (comma-separated)")
    ap.add_argument("--config-file", action="append", default=[], metavar="MODEL=PATH",
                    help="initialise the phonemizer from the build's lexicon file and this configuration "
                         "file instead of the built-in configuration (a voice's own .onnx.json)")
    ap.add_argument("--noise-scale", type=float, help="in the runs with defaults: instead of the voice's")
    ap.add_argument("--length-scale", type=float, help="in every run: instead of the voice's")
    ap.add_argument("--noise-w", type=float, help="in the runs with defaults: instead of the voice's")
    ap.add_argument("--espeak", default="espeak-ng")
    ap.add_argument("--espeak-voice", default="en-us")
    ap.add_argument("--model", default="openai/whisper-small", help="the recogniser, a Whisper model by name")
    ap.add_argument("--compute-type", default="float32",
                    help="CTranslate2's for the recogniser: float32 (the weights as published) or int8")
    ap.add_argument("--threads", type=int, default=3, help="the recogniser's threads (default 3)")
    ap.add_argument("--jobs", type=int, default=2, help="synthesis processes at a time (default 2)")
    ap.add_argument("--max-wer", type=float,
                    help="fail when a Talvox condition's noise-off rate, or median, is above this (percent)")
    ap.add_argument("--only-check", action="store_true",
                    help="only tell whether the build has a trained voice to measure (exit 77: none)")
    ap.add_argument("--rescore", action="store_true",
                    help="only count the transcripts of an earlier run (in --out) again")
    ap.add_argument("--transcribe", nargs="+", type=Path, metavar="WAV",
                    help="only transcribe these recordings and print the transcripts")
    ap.add_argument("--prepare", action="store_true",
                    help="only make the recogniser's environment and fetch its model into the hub's cache")
    args = ap.parse_args(argv)
    if args.short:
        args.ids = args.ids or ",".join(SHORT_IDS)
        args.conditions = "faa"
        args.runs = 0
    for c in args.conditions.split(","):
        if c and c not in CONDITIONS:
            ap.error(f"unknown condition {c}")
    return args


def trained_voices(args):
    """The voices asked for that the build carries trained, and a banner for those it does not."""
    try:
        found = read_voices(args.build)
    except FileNotFoundError as e:
        raise SystemExit(f"intelligibility: {e}")
    wanted = [int(v) for v in args.voices.split(",")] if args.voices else [v.model for v in found.voices]
    by_model = {v.model: v for v in found.voices}
    unknown = [m for m in wanted if m not in by_model]
    if unknown:
        raise SystemExit(f"intelligibility: no voice {unknown} in this build ({found.source})")
    stand_ins = [m for m in wanted if by_model[m].stand_in]
    notice = None
    if stand_ins:
        notice = (f"voices {stand_ins} of this build are the generated stand-in graphs (tones, not speech;\n"
                  f"{found.source}).\nRun scripts/bootstrap where huggingface.co can be reached, configure and "
                  "build again.")
    return [by_model[m] for m in wanted if not by_model[m].stand_in], notice


def check(args):
    """Exit 77 when nothing that the run would measure is there."""
    conditions = [c for c in args.conditions.split(",") if c]
    voiced = [c for c in conditions if CONDITIONS[c].engine != "espeak"]
    voices, notice = trained_voices(args)
    if voiced and not voices:
        print(f"{BANNER}\nintelligibility: SKIPPED: {notice}\nThere is no trained voice to measure.\n{BANNER}")
        return SKIP
    return 0


def prepare(args):
    from recogniser import prepared

    source, folder = prepared(args.model)
    print(f"intelligibility: {args.model} ready ({source}, {folder})", file=sys.stderr)
    return 0


def transcribe(args):
    from recogniser import Recogniser

    t0 = time.monotonic()
    rec = Recogniser(args.model, args.threads, args.compute_type)
    load = time.monotonic() - t0
    t0 = time.monotonic()
    for path, text in zip(args.transcribe, rec.transcribe([str(p) for p in args.transcribe])):
        print(f"{path}: {text}")
    print(f"{args.model} ({args.compute_type}): loaded in {load:.1f} s, transcribed in {time.monotonic() - t0:.1f} s")
    return 0


def report(results, conditions, voices, what, max_wer):
    names = {str(v.model): f"{v.model} {v.name}" for v in voices}
    names["espeak"] = "espeak"
    titles = {k: c.title for k, c in CONDITIONS.items()}
    print(f"\nWord error rates: {what}\n")
    print(table(results, conditions, titles, names, NOISE_OFF))
    # What the goals compare: the radio with the clean voice, Talvox with the runtime, ICAO with FAA.
    lines = [line for a, b in COMPARED for line in beside(results, a, b, NOISE_OFF)]
    if lines:
        print("\n" + "\n".join(lines))
    return over_bound(results, max_wer, lambda c: CONDITIONS[c].engine, NOISE_OFF) if max_wer is not None else []


def rescore(args):
    out = args.out or args.build / "bench" / "intelligibility"
    details = out / "transcripts.tsv"
    rows = read_details(details)
    references = {sid: ref for sid, _, ref in read_sentences(args.sentences)}
    results = tally(rows, references, details)
    conditions = [c for c in CONDITIONS if any(k[1] == c for k in results)]
    voices, _ = trained_voices(args)
    failed = report(results, conditions, voices, f"transcripts of {details}, counted again", args.max_wer)
    if failed:
        print("\nFAILED: " + "; ".join(failed))
    return 1 if failed else 0


def plan_tasks(plan, texts):
    """One task for each voice, condition and run; the espeak-ng program draws no noise: one run. The
    noise-off run of everything comes first, then each run with the defaults of everything: a run cut
    short still compares every condition."""
    tasks = []
    for key in plan.conditions:
        condition = CONDITIONS[key]
        if condition.engine == "espeak":
            recordings = tuple(Recording("espeak", key, NOISE_OFF, sid, texts[sid, condition.style],
                                         plan.out / f"espeak-{key}-{sid}.wav") for sid, _, _ in plan.sentences)
            tasks.append(SpeakTask(condition, None, None, recordings, espeak=plan.espeak,
                                   espeak_voice=plan.espeak_voice))
            continue
        for voice in plan.voices:
            defaults = replace(voice.scales, **{k: v for k, v in plan.given.items() if v is not None})
            runs = [(NOISE_OFF, defaults.noise_off())] + [(str(n), defaults) for n in range(1, plan.runs + 1)]
            for label, scales in runs:
                recordings = tuple(Recording(str(voice.model), key, label, sid, texts[sid, condition.style],
                                             plan.out / f"{voice.model}-{key}-{label}-{sid}.wav")
                                   for sid, _, _ in plan.sentences)
                config_file = plan.config_files.get(voice.model)
                lexicon_file = plan.build / "talvox" / "lexicons" / f"lexicon_{voice.lexicon}.bin"
                tasks.append(SpeakTask(condition, voice, scales, recordings, library=plan.library,
                                       lexicon_file=lexicon_file if config_file else None, config_file=config_file))
    return sorted(tasks, key=lambda t: 0 if t.recordings[0].run == NOISE_OFF else int(t.recordings[0].run))


def measure(args):
    started = time.monotonic()
    library = args.build / "lib" / "libTalvox.so"
    if not library.exists():
        print(f"intelligibility: no {library}: build the Talvox target first", file=sys.stderr)
        return 2
    voices, notice = trained_voices(args)
    if notice:
        print(f"{BANNER}\nintelligibility: SKIPPING {notice}\n{BANNER}")
    talvox = Talvox(library)
    conditions = [c for c in args.conditions.split(",") if c]
    if "radio" in conditions and not talvox.has_radio:
        print(f"intelligibility: no radio condition: {library} has no Talvox_TextToRadioFile and "
              "Talvox_RadioDefaultParams")
        conditions.remove("radio")
    if not voices and any(CONDITIONS[c].engine != "espeak" for c in conditions):
        print("intelligibility: skipped: no trained voice in this build")
        return SKIP
    sentences = read_sentences(args.sentences)
    if args.ids:
        wanted = args.ids.split(",")
        sentences = [s for s in sentences if s[0] in wanted]
    config_files = {}
    for item in args.config_file:
        model, _, path = item.partition("=")
        config_files[int(model)] = Path(path)
    out = args.out or args.build / "bench" / "intelligibility"
    out.mkdir(parents=True, exist_ok=True)
    for old in out.glob("*.wav"):
        old.unlink()
    plan = Plan(args.build, library, out, sentences, conditions, voices, args.runs,
                {"noise_scale": args.noise_scale, "length_scale": args.length_scale, "noise_w": args.noise_w},
                config_files, args.espeak, args.espeak_voice)

    texts = {}  # (sentence id, style) -> text spoken
    for sid, written, _ in sentences:
        texts[sid, None] = written
        for style in (FAA, ICAO):
            texts[sid, style] = talvox.speakable(written, style)
    tasks = plan_tasks(plan, texts)
    references = {sid: ref for sid, _, ref in sentences}

    from recogniser import Recogniser

    t0 = time.monotonic()
    rec = Recogniser(args.model, args.threads, args.compute_type)
    timings = [f"recogniser {args.model} ({args.compute_type}, CTranslate2): loaded in {time.monotonic() - t0:.1f} s"]
    # Each task's recordings are transcribed as soon as they are made, while the others are spoken.
    rows, spoken, transcribing = [], [], 0.0
    t0 = time.monotonic()
    total = sum(len(t.recordings) for t in tasks)
    # One process per task: ONNX Runtime seeds its random kernels once per process, so a worker that
    # loaded a voice again for the next run would draw the same noise and every run would be the same.
    with ProcessPoolExecutor(max(1, args.jobs), mp_context=multiprocessing.get_context("spawn"),
                             max_tasks_per_child=1) as pool:
        for done in as_completed([pool.submit(speak, t) for t in tasks]):
            result = done.result()
            spoken.append(result)
            t1 = time.monotonic()
            recordings = result.task.recordings
            for r, text in zip(recordings, rec.transcribe([str(r.wav) for r in recordings])):
                rows.append(Transcribed(r.voice, r.condition, r.run, r.sentence, r.text, text))
            transcribing += time.monotonic() - t1
            tally(rows, references, out / "transcripts.tsv")  # so far: --rescore counts a run cut short
            print(f"intelligibility: {len(rows)} of {total} transcribed", file=sys.stderr, flush=True)
    wall = time.monotonic() - t0

    for engine, key in [("talvox", lambda s: f"voice {s.task.voice.model}"),
                        ("piper", lambda s: f"Piper runtime, voice {s.task.voice.model}"),
                        ("espeak", lambda s: "espeak-ng")]:
        groups = {}
        for s in spoken:
            if s.task.condition.engine == engine:
                groups.setdefault(key(s), []).append(s)
        for name, group in groups.items():
            wavs = [r.wav for s in group for r in s.task.recordings]
            seconds = audio_seconds(wavs)
            synthesis = sum(s.synthesis_seconds for s in group)
            load = f"loaded in {max(s.load_seconds for s in group):.2f} s; " if engine != "espeak" else ""
            timings.append(f"{name}: {load}{len(wavs)} recordings, {seconds:.0f} s of audio, "
                           f"{synthesis:.1f} s of synthesis (real-time factor {synthesis / seconds:.3f})")
    if any(t.condition.engine == "espeak" for t in tasks):
        version = subprocess.run([args.espeak, "--version"], capture_output=True, text=True, check=True)
        timings.append(f"{version.stdout.strip()} (voice {args.espeak_voice})")
    all_audio = audio_seconds([r.wav for t in tasks for r in t.recordings])
    timings.append(f"recogniser: {total} recordings, {all_audio:.0f} s of audio, transcribed in {transcribing:.1f} s "
                   f"({args.threads} threads, {transcribing / all_audio:.2f} s a second of audio)")
    timings.append(f"speaking and transcribing: {wall:.1f} s, {args.jobs} synthesis processes at a time")

    settings = "; ".join(f"{v.model}: {replace(v.scales, **{k: x for k, x in plan.given.items() if x is not None})}"
                         for v in voices)
    results = tally(rows, references, out / "transcripts.tsv")
    what = f"{len(sentences)} sentences, recogniser {args.model}; noise off: noise_scale = noise_w = 0"
    if plan.runs:
        what += f"; defaults ({plan.runs} runs): {settings}"
    failed = report(results, conditions, voices, what, args.max_wer)
    print("\nTimings:")
    for line in timings:
        print(f"  {line}")
    print(f"  the whole run: {time.monotonic() - started:.1f} s")
    print(f"Recordings and transcripts: {out} (transcripts.tsv)")
    if failed:
        print("\nFAILED: " + "; ".join(failed))
        return 1
    return 0


def main(argv=None):
    args = parse_args(argv)
    if args.only_check:
        return 0 if args.transcribe or args.rescore else check(args)
    if args.transcribe:
        return transcribe(args)
    if args.rescore:
        return rescore(args)
    if args.prepare:
        return check(args) or prepare(args)
    return measure(args)


if __name__ == "__main__":
    sys.exit(main())
