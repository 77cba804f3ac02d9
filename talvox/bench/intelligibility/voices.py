"""The voices a build carries, read from the build's voice manifest."""

import json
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
    source: str  # the manifest it was read from


def read_voices(build):
    """The build's voices, from <build>/talvox/voices.json, the manifest the configure step writes."""
    manifest = Path(build) / "talvox" / "voices.json"
    if not manifest.exists():
        raise FileNotFoundError(f"{manifest}: no voice manifest in this build (configure it first)")
    voices = []
    for v in json.loads(manifest.read_text(encoding="utf-8"))["voices"]:
        inference = v["inference"]
        voices.append(Voice(int(v["model"]), int(v["config"]), int(v["lexicon"]), v["name"], bool(v["stand_in"]),
                            Path(v["model_file"]), Path(v["config_file"]), v["espeak_voice"], int(v["sample_rate"]),
                            Scales(float(inference["noise_scale"]), float(inference["length_scale"]),
                                   float(inference["noise_w"]))))
    return BuildVoices(voices, str(manifest))
