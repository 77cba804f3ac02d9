"""The voices a build carries, read from the build's voice manifest."""

import json
import re
from dataclasses import dataclass, replace
from pathlib import Path


@dataclass(frozen=True)
class Scales:
    noise_scale: float
    length_scale: float
    noise_w: float

    def noise_off(self):
        """The same speed without the drawn noise: the audio is the same on every run."""
        return replace(self, noise_scale=0.0, noise_w=0.0)

    def __str__(self):
        return f"noise_scale {self.noise_scale:g}, length_scale {self.length_scale:g}, noise_w {self.noise_w:g}"


@dataclass(frozen=True)
class Voice:
    model: int
    config: int
    lexicon: int
    name: str
    stand_in: bool
    model_file: Path
    config_file: Path
    espeak_voice: str
    sample_rate: int
    scales: Scales  # the configuration's "inference" defaults


@dataclass(frozen=True)
class BuildVoices:
    voices: list
    source: str  # which record of the build said it


def configuration_facts(path):
    """Sample rate, eSpeak voice and inference defaults of a voice configuration (.onnx.json)."""
    config = json.loads(Path(path).read_text(encoding="utf-8"))
    inference = config["inference"]
    return (int(config["audio"]["sample_rate"]), config["espeak"]["voice"],
            Scales(float(inference["noise_scale"]), float(inference["length_scale"]), float(inference["noise_w"])))


def read_voices(build):
    """The build's voices, from <build>/talvox/voices.json.

    A build from before the manifest has its facts in two generated records instead: talvox/voices.cmake
    (files, names, stand-ins) and talvox/generated/built_in_voices.h (the lexicon of each model).
    """
    build = Path(build)
    manifest = build / "talvox" / "voices.json"
    if manifest.exists():
        voices = []
        for v in json.loads(manifest.read_text(encoding="utf-8"))["voices"]:
            inference = v["inference"]
            voices.append(Voice(int(v["model"]), int(v["config"]), int(v["lexicon"]), v["name"], bool(v["stand_in"]),
                                Path(v["model_file"]), Path(v["config_file"]), v["espeak_voice"],
                                int(v["sample_rate"]),
                                Scales(float(inference["noise_scale"]), float(inference["length_scale"]),
                                       float(inference["noise_w"]))))
        return BuildVoices(voices, str(manifest))

    record = build / "talvox" / "voices.cmake"
    header = build / "talvox" / "generated" / "built_in_voices.h"
    if not (record.exists() and header.exists()):
        raise FileNotFoundError(f"{manifest}: no voice manifest in this build (configure it first)")
    facts = {name: bracketed or quoted or bare for name, bracketed, quoted, bare in
             re.findall(r"^set\((\w+) (?:\[==\[(.*?)\]==\]|\"(.*?)\"|(\S*))\)$", record.read_text(), re.M)}
    stand_ins = {int(v) for v in facts.get("TALVOX_STAND_IN_VOICES", "").split(";") if v}
    voices = []
    for model, lexicon, config in re.findall(r"^\s*\{(\d+), (\d+), (\d+), ", header.read_text(), re.M):
        model, lexicon, config = int(model), int(lexicon), int(config)
        config_file = Path(facts[f"TALVOX_CONFIG_FILE_{config}"])
        rate, espeak_voice, scales = configuration_facts(config_file)
        name = facts.get(f"TALVOX_VOICE_NAME_{model}", str(model)).split(" (")[0]
        voices.append(Voice(model, config, lexicon, name, model in stand_ins, Path(facts[f"TALVOX_VOICE_FILE_{model}"]),
                            config_file, espeak_voice, rate, scales))
    return BuildVoices(voices, f"{record} and {header}")
