"""What speaks the sentences: Talvox (through its C exports), the Piper runtime on the same voice file,
and the espeak-ng program. A task is one voice in one condition and one run, made in a process of its
own: a voice model runs on one thread at a time."""

import ctypes
import subprocess
import time
import wave
from dataclasses import dataclass
from pathlib import Path
from typing import Optional

from voices import Scales, Voice

FAA, ICAO = 0, 1  # the styles of Talvox_SpeakableAtcText


@dataclass(frozen=True)
class Condition:
    key: str
    title: str
    engine: str  # "talvox", "piper" or "espeak"
    style: Optional[int]  # the speakable rewrite's style, or None: the typed text as it is
    radio: bool = False


CONDITIONS = {c.key: c for c in [
    Condition("faa", "Talvox, FAA words", "talvox", FAA),
    Condition("icao", "Talvox, ICAO words", "talvox", ICAO),
    Condition("radio", "Talvox with the radio option, FAA words", "talvox", FAA, radio=True),
    Condition("raw", "Talvox, the typed text", "talvox", None),
    Condition("piper", "the Piper runtime (piper-tts), the same voice file, FAA words", "piper", FAA),
    Condition("espeak-faa", "the espeak-ng program's own voice, FAA words", "espeak", FAA),
    Condition("espeak-raw", "the espeak-ng program's own voice, the typed text", "espeak", None),
]}
DEFAULT_CONDITIONS = ["faa", "icao", "radio", "piper", "espeak-faa"]
NOISE_OFF = "off"  # the run label of the deterministic run; the others are "1", "2", ...


@dataclass(frozen=True)
class Recording:
    voice: str  # a model id, or "espeak"
    condition: str
    run: str
    sentence: str
    text: str
    wav: Path


@dataclass(frozen=True)
class SpeakTask:
    condition: Condition
    voice: Optional[Voice]  # None for the espeak-ng program
    scales: Optional[Scales]
    recordings: tuple
    library: Optional[Path] = None
    lexicon_file: Optional[Path] = None  # with config_file: the phonemizer from files, not the built-in pair
    config_file: Optional[Path] = None
    espeak: str = "espeak-ng"
    espeak_voice: str = "en-us"


@dataclass(frozen=True)
class Spoken:
    task: SpeakTask
    load_seconds: float
    synthesis_seconds: float


class RadioParams(ctypes.Structure):
    _fields_ = [("low_cut_hz", ctypes.c_float), ("high_cut_hz", ctypes.c_float), ("compression", ctypes.c_float),
                ("noise_level", ctypes.c_float), ("distortion", ctypes.c_float), ("squelch_tail_ms", ctypes.c_int32),
                ("seed", ctypes.c_uint32)]


class Talvox:
    def __init__(self, library):
        lib = ctypes.CDLL(str(library))
        lib.Talvox_LoadEmbeddedModel.restype = ctypes.c_uint64
        lib.Talvox_LoadEmbeddedModel.argtypes = [ctypes.c_int32, ctypes.c_int32]
        speak = [ctypes.c_uint64, ctypes.c_char_p, ctypes.c_int32, ctypes.c_float, ctypes.c_float, ctypes.c_float]
        lib.Talvox_TextToFile.argtypes = speak + [ctypes.c_char_p]
        lib.Talvox_SpeakableAtcText.argtypes = [ctypes.c_char_p, ctypes.c_int32, ctypes.c_char_p, ctypes.c_int32]
        lib.Talvox_InitPhonemizerFromResource.argtypes = [ctypes.c_int32, ctypes.c_int32]
        lib.Talvox_InitPhonemizerFromFile.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        lib.Talvox_UnloadModel.argtypes = [ctypes.c_uint64]
        self.has_radio = hasattr(lib, "Talvox_TextToRadioFile") and hasattr(lib, "Talvox_RadioDefaultParams")
        if self.has_radio:
            lib.Talvox_RadioDefaultParams.restype = RadioParams
            lib.Talvox_RadioDefaultParams.argtypes = []
            lib.Talvox_TextToRadioFile.argtypes = speak + [ctypes.POINTER(RadioParams), ctypes.c_char_p]
        self.lib = lib

    def speakable(self, text, style):
        data = text.encode()
        n = self.lib.Talvox_SpeakableAtcText(data, style, ctypes.create_string_buffer(1), 1)
        if n < 0:
            raise RuntimeError(f"Talvox_SpeakableAtcText gave {n} for {text!r}")
        buf = ctypes.create_string_buffer(n + 1)
        self.lib.Talvox_SpeakableAtcText(data, style, buf, n + 1)
        return buf.value.decode()

    def init_phonemizer(self, voice, lexicon_file=None, config_file=None):
        if config_file:
            code = self.lib.Talvox_InitPhonemizerFromFile(str(lexicon_file).encode(), str(config_file).encode())
        else:
            code = self.lib.Talvox_InitPhonemizerFromResource(voice.lexicon, voice.config)
        if code != 0:
            given = config_file or voice.config
            raise RuntimeError(f"phonemizer initialisation ({voice.lexicon}, {given}) gave {code}")

    def load(self, voice):
        handle = self.lib.Talvox_LoadEmbeddedModel(voice.model, voice.sample_rate)
        if handle == 0:
            raise RuntimeError(f"voice model {voice.model} did not load")
        return handle

    def speak(self, handle, text, path, scales, radio=False):
        args = (handle, text.encode(), 0, scales.noise_scale, scales.length_scale, scales.noise_w)
        if radio:
            params = self.lib.Talvox_RadioDefaultParams()
            code = self.lib.Talvox_TextToRadioFile(*args, ctypes.byref(params), str(path).encode())
        else:
            code = self.lib.Talvox_TextToFile(*args, str(path).encode())
        if code != 0:
            raise RuntimeError(f"Talvox gave {code} for {text!r}")

    def shutdown(self):
        self.lib.Talvox_Shutdown()


def speak_with_talvox(task):
    talvox = Talvox(task.library)
    talvox.init_phonemizer(task.voice, task.lexicon_file, task.config_file)
    t0 = time.monotonic()
    handle = talvox.load(task.voice)
    load = time.monotonic() - t0
    t0 = time.monotonic()
    for r in task.recordings:
        talvox.speak(handle, r.text, r.wav, task.scales, task.condition.radio)
    spent = time.monotonic() - t0
    talvox.shutdown()
    return Spoken(task, load, spent)


def speak_with_piper(task):
    """The voice format's own runtime, on the voice file the build embeds, ONNX Runtime on one thread."""
    import json

    import onnxruntime
    from piper import PiperVoice, SynthesisConfig
    from piper.config import PiperConfig

    t0 = time.monotonic()
    options = onnxruntime.SessionOptions()
    options.intra_op_num_threads = 1
    options.inter_op_num_threads = 1
    config = json.loads(Path(task.voice.config_file).read_text(encoding="utf-8"))
    voice = PiperVoice(config=PiperConfig.from_dict(config),
                       session=onnxruntime.InferenceSession(str(task.voice.model_file), sess_options=options,
                                                            providers=["CPUExecutionProvider"]))
    load = time.monotonic() - t0
    settings = SynthesisConfig(noise_scale=task.scales.noise_scale, length_scale=task.scales.length_scale,
                               noise_w_scale=task.scales.noise_w)
    t0 = time.monotonic()
    for r in task.recordings:
        with wave.open(str(r.wav), "wb") as w:
            voice.synthesize_wav(r.text, w, syn_config=settings)
    return Spoken(task, load, time.monotonic() - t0)


def speak_with_espeak(task):
    t0 = time.monotonic()
    for r in task.recordings:
        subprocess.run([task.espeak, "-v", task.espeak_voice, "-w", str(r.wav), "--", r.text], check=True,
                       stdout=subprocess.DEVNULL)
    return Spoken(task, 0.0, time.monotonic() - t0)


def speak(task):
    return {"talvox": speak_with_talvox, "piper": speak_with_piper, "espeak": speak_with_espeak}[
        task.condition.engine](task)


def audio_seconds(paths):
    total = 0.0
    for p in paths:
        with wave.open(str(p), "rb") as w:
            total += w.getnframes() / w.getframerate()
    return total
