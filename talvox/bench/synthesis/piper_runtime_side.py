"""The voice format's own runtime (piper-tts) measured the way talvox_synthesis_bench measures Talvox,
so both sides come from one sitting: the same .onnx files, ONNX Runtime on one thread.

    python piper_runtime_side.py --runs N --sentence TEXT --text TEXT MODEL.onnx [MODEL.onnx ...]

Prints one JSON object: the resident memory with every voice loaded and after one sentence with each
(MiB), then per voice the median load time and the median time to synthesize the text (seconds) and
the audio's length. Each model's configuration is the model's path with ".json" added.
"""

import argparse
import json
import statistics
import sys
import time
from pathlib import Path

import onnxruntime
from piper import PiperVoice, SynthesisConfig
from piper.config import PiperConfig


def resident_mib():
    with open("/proc/self/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    raise RuntimeError("no VmRSS in /proc/self/status")


def load(model):
    # Talvox's session options: one thread each way, sequential, every graph optimisation.
    options = onnxruntime.SessionOptions()
    options.intra_op_num_threads = 1
    options.inter_op_num_threads = 1
    options.execution_mode = onnxruntime.ExecutionMode.ORT_SEQUENTIAL
    options.graph_optimization_level = onnxruntime.GraphOptimizationLevel.ORT_ENABLE_ALL
    config = json.loads(Path(f"{model}.json").read_text(encoding="utf-8"))
    session = onnxruntime.InferenceSession(str(model), sess_options=options, providers=["CPUExecutionProvider"])
    return PiperVoice(session=session, config=PiperConfig.from_dict(config))


def speak(voice, text):
    """Seconds of audio made from text, all sentences."""
    samples = 0
    for chunk in voice.synthesize(text, syn_config=SynthesisConfig()):
        samples += len(chunk.audio_float_array)
    return samples / voice.config.sample_rate


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sentence", required=True)
    parser.add_argument("--text", required=True)
    parser.add_argument("--each", default="[]", help="a JSON list of texts, spoken one call each")
    parser.add_argument("models", nargs="+")
    args = parser.parse_args()
    each_text = json.loads(args.each)

    result = {"runtime": f"piper-tts with onnxruntime {onnxruntime.__version__}", "voices": []}
    # Memory first, in a process that has done nothing else yet.
    before = resident_mib()
    voices = [load(m) for m in args.models]
    result["rss_before_mib"] = before
    result["rss_loaded_mib"] = resident_mib()
    for voice in voices:
        speak(voice, args.sentence)
    result["rss_after_sentence_mib"] = resident_mib()
    del voices

    for model in args.models:
        loads = []
        for _ in range(args.runs):
            start = time.perf_counter()
            voice = load(model)
            loads.append(time.perf_counter() - start)
            del voice
        voice = load(model)
        speak(voice, args.sentence)  # warm
        runs = []
        audio = 0.0
        for _ in range(args.runs):
            start = time.perf_counter()
            audio = speak(voice, args.text)
            runs.append(time.perf_counter() - start)
        each = []
        each_audio = 0.0
        for _ in range(args.runs):
            start = time.perf_counter()
            each_audio = sum(speak(voice, one) for one in each_text)
            each.append(time.perf_counter() - start)
        del voice
        result["voices"].append({"model_file": str(model), "load_s": statistics.median(loads),
                                 "synthesis_s": statistics.median(runs), "audio_s": audio,
                                 "each_s": statistics.median(each), "each_audio_s": each_audio})
    json.dump(result, sys.stdout)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
