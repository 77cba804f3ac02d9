#!/usr/bin/env python3
"""Speaks air-traffic-control sentences with the built-in voices and with eSpeak NG, transcribes every
recording with one speech recogniser and prints the word error rate of each voice and condition.

Run it through ./intelligibility (which makes the virtual environment); README.md explains the rest.
"""

import argparse
import ctypes
import json
import os
import re
import subprocess
import sys
import time
import wave
import multiprocessing
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor
from pathlib import Path


HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from normalize import normalize  # noqa: E402

# model: (accent, lexicon, configuration)
VOICES = {1001: ("American", 1003, 1004), 1002: ("British", 1006, 1005), 1007: ("American", 1003, 1008)}
FAA, ICAO = 0, 1
CONDITIONS = {
    "faa": "Talvox, speakable text, FAA style",
    "icao": "Talvox, speakable text, ICAO style",
    "raw": "Talvox, raw text",
    "espeak-faa": "espeak-ng program, speakable text, FAA style",
    "espeak-raw": "espeak-ng program, raw text",
}
SHORT_IDS = ["1", "4", "5", "7", "13", "19"]
SKIP = 77  # ctest's SKIP_RETURN_CODE


def read_sentences(path):
    rows = []
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        sid, written, reference = line.split("\t")
        rows.append((sid, written, reference))
    return rows


class Talvox:
    def __init__(self, library):
        lib = ctypes.CDLL(str(library))
        lib.Talvox_LoadEmbeddedModel.restype = ctypes.c_uint64
        lib.Talvox_LoadEmbeddedModel.argtypes = [ctypes.c_int32, ctypes.c_int32]
        lib.Talvox_TextToFile.argtypes = [ctypes.c_uint64, ctypes.c_char_p, ctypes.c_int32, ctypes.c_float,
                                          ctypes.c_float, ctypes.c_float, ctypes.c_char_p]
        lib.Talvox_SpeakableAtcText.argtypes = [ctypes.c_char_p, ctypes.c_int32, ctypes.c_char_p, ctypes.c_int32]
        lib.Talvox_InitPhonemizerFromResource.argtypes = [ctypes.c_int32, ctypes.c_int32]
        lib.Talvox_InitPhonemizerFromFile.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        lib.Talvox_UnloadModel.argtypes = [ctypes.c_uint64]
        self.lib = lib

    def speakable(self, text, style):
        data = text.encode()
        n = self.lib.Talvox_SpeakableAtcText(data, style, ctypes.create_string_buffer(1), 1)
        if n < 0:
            raise RuntimeError(f"Talvox_SpeakableAtcText gave {n} for {text!r}")
        buf = ctypes.create_string_buffer(n + 1)
        self.lib.Talvox_SpeakableAtcText(data, style, buf, n + 1)
        return buf.value.decode()

    def init_phonemizer(self, lexicon, config, lexicon_file=None, config_file=None):
        if config_file:
            code = self.lib.Talvox_InitPhonemizerFromFile(str(lexicon_file).encode(), str(config_file).encode())
        else:
            code = self.lib.Talvox_InitPhonemizerFromResource(lexicon, config)
        if code != 0:
            raise RuntimeError(f"phonemizer initialisation ({lexicon}, {config_file or config}) gave {code}")

    def load(self, model):
        handle = self.lib.Talvox_LoadEmbeddedModel(model, 22050)
        if handle == 0:
            raise RuntimeError(f"voice model {model} did not load")
        return handle

    def speak(self, handle, text, path, scales):
        noise_scale, length_scale, noise_w = scales
        code = self.lib.Talvox_TextToFile(handle, text.encode(), 0, noise_scale, length_scale, noise_w,
                                          str(path).encode())
        if code != 0:
            raise RuntimeError(f"Talvox_TextToFile gave {code} for {text!r}")

    def shutdown(self):
        self.lib.Talvox_Shutdown()


def speak_all(task):
    """One voice, one condition, in a process of its own (a model runs on one thread at a time)."""
    library, model, lexicon, config, lexicon_file, config_file, spoken, scales = task
    talvox = Talvox(library)
    talvox.init_phonemizer(lexicon, config, lexicon_file, config_file)
    t0 = time.monotonic()
    handle = talvox.load(model)
    load = time.monotonic() - t0
    t0 = time.monotonic()
    for text, wav in spoken:
        talvox.speak(handle, text, wav, scales)
    spent = time.monotonic() - t0
    talvox.shutdown()
    return load, spent


def stand_in_voices(build):
    """Models of this build that are generated stand-ins (tones, not speech), and how that was told."""
    record = build / "talvox" / "voices.cmake"
    if record.exists():
        m = re.search(r'set\(TALVOX_STAND_IN_VOICES "([^"]*)"\)', record.read_text())
        if m:
            return {int(v) for v in m.group(1).split(";") if v}, str(record)
    cache = build / "CMakeCache.txt"
    if cache.exists():
        text = cache.read_text()
        found = {}
        for model in VOICES:
            m = re.search(rf"^TALVOX_VOICE_MODEL_{model}:FILEPATH=(.*)$", text, re.M)
            if m:
                found[model] = m.group(1).strip()
        if len(found) == len(VOICES):
            return {model for model, path in found.items() if not path}, str(cache)
    return set(), "nothing in the build says (taken as trained)"


def configuration_file(build, config):
    """The configuration file built in as `config`, as the build's voice record names it."""
    record = build / "talvox" / "voices.cmake"
    if record.exists():
        m = re.search(rf"set\(TALVOX_CONFIG_FILE_{config} \[==\[(.*?)\]==\]\)", record.read_text())
        if m:
            return Path(m.group(1))
    return HERE.parents[1] / "resources" / f"voice_config_{config}.json"


def inference_defaults(path):
    """noise_scale, length_scale and noise_w of a voice configuration's "inference" object."""
    inference = json.loads(Path(path).read_text(encoding="utf-8")).get("inference", {})
    return (float(inference.get("noise_scale", 0.667)), float(inference.get("length_scale", 1.0)),
            float(inference.get("noise_w", 0.8)))


def read_wav(path):
    import numpy as np

    with wave.open(str(path), "rb") as w:
        if w.getsampwidth() != 2:
            raise RuntimeError(f"{path}: not 16-bit PCM")
        rate, channels = w.getframerate(), w.getnchannels()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float32) / 32768.0
    if channels > 1:
        data = data.reshape(-1, channels).mean(axis=1)
    return data, rate


def resample(x, rate, to=16000):
    """Band-limited resampling through the spectrum (the recordings are short)."""
    import numpy as np

    if rate == to:
        return x
    n = len(x)
    m = int(round(n * to / rate))
    spectrum = np.fft.rfft(x)
    out = np.zeros(m // 2 + 1, dtype=complex)
    k = min(len(spectrum), len(out))
    out[:k] = spectrum[:k]
    return (np.fft.irfft(out, m) * (m / n)).astype(np.float32)


class Recogniser:
    def __init__(self, name, threads):
        import torch
        from transformers import WhisperForConditionalGeneration, WhisperProcessor

        torch.set_num_threads(threads)
        self.torch = torch
        self.name = name
        try:
            # A copy already in the hub's cache is used as it is: the test run has no network, and
            # asking the hub first would only wait for its retries there.
            self.processor = WhisperProcessor.from_pretrained(name, local_files_only=True)
            self.model = WhisperForConditionalGeneration.from_pretrained(name, local_files_only=True).eval()
        except OSError:
            self.processor = WhisperProcessor.from_pretrained(name)
            self.model = WhisperForConditionalGeneration.from_pretrained(name).eval()

    def transcribe(self, paths, batch=8):
        texts = []
        for i in range(0, len(paths), batch):
            audio = [resample(*read_wav(p)) for p in paths[i:i + batch]]
            features = self.processor(audio, sampling_rate=16000, return_tensors="pt").input_features
            with self.torch.inference_mode():
                ids = self.model.generate(features, language="en", task="transcribe", max_new_tokens=200)
            texts += [t.strip() for t in self.processor.batch_decode(ids, skip_special_tokens=True)]
            print(f"intelligibility: {len(texts)} of {len(paths)} transcribed", file=sys.stderr, flush=True)
        return texts


def errors(reference, hypothesis):
    """Substitutions, deletions and insertions of the best alignment of two token lists."""
    n, m = len(reference), len(hypothesis)
    # cost, substitutions, deletions, insertions
    row = [(j, 0, 0, j) for j in range(m + 1)]
    for i in range(1, n + 1):
        new = [(i, 0, i, 0)]
        for j in range(1, m + 1):
            c, s, d, ins = row[j - 1]
            same = reference[i - 1] == hypothesis[j - 1]
            best = (c + (0 if same else 1), s + (0 if same else 1), d, ins)
            c, s, d, ins = row[j]
            best = min(best, (c + 1, s, d + 1, ins))
            c, s, d, ins = new[j - 1]
            best = min(best, (c + 1, s, d, ins + 1))
            new.append(best)
        row = new
    return row[m][1:]


def audio_seconds(paths):
    total = 0.0
    for p in paths:
        with wave.open(str(p), "rb") as w:
            total += w.getnframes() / w.getframerate()
    return total


def score(rows, sentences, details, what, max_wer):
    """Counts the errors of (voice, condition, sentence id, spoken text, transcript) rows, writes them
    beside their normalised forms to `details` and prints the table; the failures above max_wer."""
    references = {sid: normalize(reference) for sid, _, reference in sentences}
    results = {}  # (voice, condition) -> [sub, del, ins, words, wrong sentences]
    with details.open("w", encoding="utf-8") as f:
        f.write("voice\tcondition\tid\terrors\tspoken\ttranscript\treference (normalised)\ttranscript (normalised)\n")
        for voice, condition, sid, spoken, transcript in rows:
            hyp = normalize(transcript)
            s, d, i = errors(references[sid], hyp)
            r = results.setdefault((voice, condition), [0, 0, 0, 0, 0])
            r[0] += s
            r[1] += d
            r[2] += i
            r[3] += len(references[sid])
            r[4] += 1 if s + d + i else 0
            f.write(f"{voice}\t{condition}\t{sid}\t{s + d + i}\t{spoken}\t{transcript}\t"
                    f"{' '.join(references[sid])}\t{' '.join(hyp)}\n")
    print(f"\nWord error rates: {len(sentences)} sentences, {what}\n")
    print("| condition | voice | WER | substitutions | deletions | insertions | words | sentences with errors |")
    print("|---|---|---|---|---|---|---|---|")
    failed = []
    for voice, condition in sorted(results, key=lambda k: (list(CONDITIONS).index(k[1]), k[0])):
        s, d, i, words, wrong = results[voice, condition]
        wer = 100.0 * (s + d + i) / words
        name = voice if voice == "espeak" else f"{voice} ({VOICES[int(voice)][0]})"
        print(f"| {CONDITIONS[condition]} | {name} | {wer:.1f}% | {s} | {d} | {i} | {words} | "
              f"{wrong} of {len(sentences)} |")
        if max_wer is not None and voice != "espeak" and wer > max_wer:
            failed.append(f"voice {voice}, {condition}: {wer:.1f}% > {max_wer}%")
    return failed


def rescore(out, sentences, max_wer):
    """The table again from a run's transcripts.tsv, counted with the normaliser as it is now."""
    details = out / "transcripts.tsv"
    rows = []
    for line in details.read_text(encoding="utf-8").splitlines()[1:]:
        voice, condition, sid, _, spoken, transcript = line.split("\t")[:6]
        rows.append((voice, condition, sid, spoken, transcript))
    wanted = {sid for _, _, sid, _, _ in rows}
    failed = score(rows, [s for s in sentences if s[0] in wanted], details,
                   f"transcripts of {details}, counted again", max_wer)
    if failed:
        print("\nFAILED: " + "; ".join(failed))
    return 1 if failed else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", type=Path, default=HERE.parents[2] / "build", help="the build folder")
    ap.add_argument("--sentences", type=Path, default=HERE / "sentences.tsv")
    ap.add_argument("--out", type=Path, help="where the recordings go (default <build>/bench/intelligibility)")
    ap.add_argument("--voices", default="1001,1002,1007")
    ap.add_argument("--conditions", default=",".join(CONDITIONS))
    ap.add_argument("--short", action="store_true",
                    help=f"the test run's form: sentences {','.join(SHORT_IDS)}, speakable FAA text, no noise")
    ap.add_argument("--ids", help="only these sentence ids (comma-separated)")
    ap.add_argument("--config-file", action="append", default=[], metavar="MODEL=PATH",
                    help="initialise the phonemizer from the build's lexicon file and this configuration "
                         "file instead of the built-in configuration (a voice's own .onnx.json)")
    ap.add_argument("--noise-scale", type=float, help="default: the voice configuration's")
    ap.add_argument("--length-scale", type=float, help="default: the voice configuration's")
    ap.add_argument("--noise-w", type=float, help="default: the voice configuration's")
    ap.add_argument("--espeak", default="espeak-ng")
    ap.add_argument("--espeak-voice", default="en-us")
    ap.add_argument("--model", default="openai/whisper-small", help="the recogniser, a Whisper model by name")
    ap.add_argument("--threads", type=int, default=min(8, os.cpu_count() or 1), help="the recogniser's threads")
    ap.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1), help="synthesis processes at a time")
    ap.add_argument("--max-wer", type=float, help="fail when a trained voice's word error rate (%%) is above")
    ap.add_argument("--only-check", action="store_true",
                    help="only tell whether the build has a trained voice to measure (exit 77: none)")
    ap.add_argument("--rescore", action="store_true",
                    help="only count the transcripts of an earlier run (in --out) again")
    ap.add_argument("--transcribe", nargs="+", type=Path, metavar="WAV",
                    help="only transcribe these recordings and print the transcripts")
    ap.add_argument("--prepare", action="store_true",
                    help="only make the recogniser's environment and fetch its model into the hub's cache")
    args = ap.parse_args()

    started = time.monotonic()
    if args.transcribe:
        if args.only_check:
            return 0
        t0 = time.monotonic()
        rec = Recogniser(args.model, args.threads)
        load = time.monotonic() - t0
        t0 = time.monotonic()
        for path, text in zip(args.transcribe, rec.transcribe([str(p) for p in args.transcribe])):
            print(f"{path}: {text}")
        print(f"{args.model}: loaded in {load:.1f} s, transcribed in {time.monotonic() - t0:.1f} s")
        return 0

    sentences = read_sentences(args.sentences)
    if args.rescore:
        return 0 if args.only_check else rescore(args.out or args.build / "bench" / "intelligibility", sentences,
                                                 args.max_wer)
    if args.short:
        args.ids = args.ids or ",".join(SHORT_IDS)
        args.conditions = "faa"
        args.noise_scale = args.noise_w = 0.0
        args.threads = min(args.threads, 4)
    if args.ids:
        wanted = args.ids.split(",")
        sentences = [s for s in sentences if s[0] in wanted]
    conditions = [c for c in args.conditions.split(",") if c]
    for c in conditions:
        if c not in CONDITIONS:
            ap.error(f"unknown condition {c}")
    voices = [int(v) for v in args.voices.split(",") if v]
    config_files = {}
    for item in args.config_file:
        model, _, path = item.partition("=")
        config_files[int(model)] = Path(path)

    library = args.build / "lib" / "libTalvox.so"
    if not library.exists():
        print(f"intelligibility: no {library}: build the Talvox target first", file=sys.stderr)
        return 2
    stand_ins, told_by = stand_in_voices(args.build)
    talvox_conditions = [c for c in conditions if not c.startswith("espeak")]
    if args.only_check:
        if talvox_conditions and not set(voices) - stand_ins:
            print("#" * 78)
            print(f"intelligibility: SKIPPED: voices {voices} of this build are the generated stand-in")
            print(f"graphs (tones, not speech; {told_by}); there is no trained voice to measure.")
            print("Run scripts/bootstrap where huggingface.co can be reached, configure and build again.")
            print("#" * 78)
            return SKIP
        return 0
    if stand_ins & set(voices):
        print("#" * 78)
        print(f"intelligibility: SKIPPING voices {sorted(stand_ins & set(voices))}: this build carries the")
        print(f"generated stand-in graphs for them (tones, not speech; {told_by}).")
        print("Run scripts/bootstrap where huggingface.co can be reached, configure and build again.")
        print("#" * 78)
        voices = [v for v in voices if v not in stand_ins]
    espeak_conditions = [c for c in conditions if c.startswith("espeak")]
    if not voices and talvox_conditions:
        print("intelligibility: skipped: no trained voice in this build")
        return SKIP
    if args.prepare:
        Recogniser(args.model, 1)
        print(f"intelligibility: {args.model} ready", file=sys.stderr)
        return 0

    out = args.out or args.build / "bench" / "intelligibility"
    out.mkdir(parents=True, exist_ok=True)
    for old in out.glob("*.wav"):
        old.unlink()
    talvox = Talvox(library)
    texts = {}  # (sentence id, condition) -> text spoken
    for sid, written, _ in sentences:
        texts[sid, "faa"] = texts[sid, "espeak-faa"] = talvox.speakable(written, FAA)
        texts[sid, "icao"] = talvox.speakable(written, ICAO)
        texts[sid, "raw"] = texts[sid, "espeak-raw"] = written

    scales = {}  # model -> (noise_scale, length_scale, noise_w)
    for model in voices:
        given = (args.noise_scale, args.length_scale, args.noise_w)
        own = inference_defaults(config_files.get(model) or configuration_file(args.build, VOICES[model][2]))
        scales[model] = tuple(own[i] if g is None else g for i, g in enumerate(given))
    jobs = []  # (voice or "espeak", condition, sentence id, wav)
    timings = []
    tasks = []
    for model in voices:
        _, lexicon, config = VOICES[model]
        for condition in talvox_conditions:
            spoken = [(sid, texts[sid, condition], out / f"{model}-{condition}-{sid}.wav") for sid, _, _ in sentences]
            tasks.append((str(library), model, lexicon, config,
                          str(args.build / "talvox" / "lexicons" / f"lexicon_{lexicon}.bin"),
                          str(config_files[model]) if model in config_files else None,
                          [(text, str(wav)) for _, text, wav in spoken], scales[model]))
            jobs += [(str(model), condition, sid, wav) for sid, _, wav in spoken]
    t0 = time.monotonic()
    with ProcessPoolExecutor(max(1, args.jobs), mp_context=multiprocessing.get_context("spawn")) as pool:
        made = list(pool.map(speak_all, tasks))
    per_voice = {}
    for task, (load, spent) in zip(tasks, made):
        v = per_voice.setdefault(task[1], [0.0, 0.0, []])
        v[0] = max(v[0], load)
        v[1] += spent
        v[2] += [wav for _, wav in task[6]]
    for model, (load, spent, wavs) in per_voice.items():
        seconds = audio_seconds(wavs)
        timings.append(f"voice {model}: loaded in {load:.2f} s; {len(wavs)} recordings, {seconds:.0f} s of audio, "
                       f"{spent:.1f} s of synthesis on one thread (real-time factor {spent / seconds:.3f})")
    timings.append(f"Talvox synthesis: {time.monotonic() - t0:.1f} s, {args.jobs} processes at a time")

    if espeak_conditions:
        version = subprocess.run([args.espeak, "--version"], capture_output=True, text=True, check=True)
        t0 = time.monotonic()
        espeak_jobs = [("espeak", c, sid, out / f"espeak-{c}-{sid}.wav")
                       for c in espeak_conditions for sid, _, _ in sentences]

        def say(job):
            _, condition, sid, wav = job
            subprocess.run([args.espeak, "-v", args.espeak_voice, "-w", str(wav), "--", texts[sid, condition]],
                           check=True, stdout=subprocess.DEVNULL)

        with ThreadPoolExecutor(4) as pool:
            list(pool.map(say, espeak_jobs))
        jobs += espeak_jobs
        timings.append(f"{version.stdout.strip()} (voice {args.espeak_voice}): {len(espeak_jobs)} recordings, "
                       f"{audio_seconds([j[3] for j in espeak_jobs]):.0f} s of audio, "
                       f"made in {time.monotonic() - t0:.1f} s (4 at a time)")

    t0 = time.monotonic()
    rec = Recogniser(args.model, args.threads)
    timings.append(f"recogniser {args.model}: loaded in {time.monotonic() - t0:.1f} s")
    t0 = time.monotonic()
    transcripts = rec.transcribe([str(j[3]) for j in jobs])
    spent = time.monotonic() - t0
    total_audio = audio_seconds([j[3] for j in jobs])
    timings.append(f"recogniser: {len(jobs)} recordings, {total_audio:.0f} s of audio, transcribed in "
                   f"{spent:.1f} s ({args.threads} threads, {spent / total_audio:.2f} s a second of audio)")

    settings = "; ".join(f"{m}: noise_scale {a:g}, length_scale {b:g}, noise_w {c:g}"
                         for m, (a, b, c) in scales.items())
    rows = [(voice, condition, sid, texts[sid, condition], transcript)
            for (voice, condition, sid, _), transcript in zip(jobs, transcripts)]
    failed = score(rows, sentences, out / "transcripts.tsv", f"recogniser {args.model} ({settings})",
                   args.max_wer)
    print("\nTimings:")
    for line in timings:
        print(f"  {line}")
    print(f"  the whole run: {time.monotonic() - started:.1f} s")
    print(f"Recordings and transcripts: {out} (transcripts.tsv)")
    if failed:
        print("\nFAILED: " + "; ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
