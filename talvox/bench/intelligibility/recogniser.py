"""The recogniser: a Whisper model fetched by name from huggingface.co, run on the CPU by CTranslate2.

The hub serves Whisper's weights as safetensors only, so the first use writes them into CTranslate2's
layout (a few seconds, float32, the weights unchanged) in a cache folder keyed by the snapshot's
revision; the hub's own cache keeps the download.
"""

import json
import os
import shutil
import sys
import tempfile
import wave
from pathlib import Path

HUB_FILES = ["config.json", "generation_config.json", "preprocessor_config.json", "tokenizer.json",
             "model.safetensors"]
SAMPLE_RATE = 16000
WINDOW = 30 * SAMPLE_RATE  # Whisper's encoder always reads 30 s


def converted_folder(name, revision):
    base = Path(os.environ.get("INTELLIGIBILITY_MODELS") or
                Path(os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache") / "corvane" / "asr-models")
    return base / f"{name.replace('/', '--')}-{revision}"


def snapshot(name):
    """The model's files in the hub's cache, downloaded when they are not there yet."""
    from huggingface_hub import snapshot_download

    try:
        # A copy already in the cache is used as it is: the test run has no network, and asking the
        # hub first would only wait for its retries there.
        return Path(snapshot_download(name, allow_patterns=HUB_FILES, local_files_only=True))
    except Exception:  # the hub client's "not in the cache" errors have no common base
        return Path(snapshot_download(name, allow_patterns=HUB_FILES))


def convert(source, out):
    """Whisper's transformers checkpoint in `source`, written as a CTranslate2 model into `out`."""
    from ctranslate2.converters import utils
    from ctranslate2.specs import common_spec, whisper_spec
    from safetensors.numpy import load_file
    from tokenizers import Tokenizer

    config = json.loads((source / "config.json").read_text())
    generation = json.loads((source / "generation_config.json").read_text())
    w = load_file(source / "model.safetensors")

    def linear(layer, name):
        layer.weight = w[f"{name}.weight"]
        if f"{name}.bias" in w:
            layer.bias = w[f"{name}.bias"]

    def norm(layer, name):
        layer.gamma = w[f"{name}.weight"]
        layer.beta = w[f"{name}.bias"]

    def attention(layer, name, self_attention):
        parts = [common_spec.LinearSpec() for _ in range(3)]
        for part, projection in zip(parts, ("q_proj", "k_proj", "v_proj")):
            linear(part, f"{name}.{projection}")
        if self_attention:
            utils.fuse_linear(layer.linear[0], parts)
        else:  # queries from the decoder, keys and values from the encoder's output
            utils.fuse_linear(layer.linear[0], parts[:1])
            utils.fuse_linear(layer.linear[1], parts[1:])
        linear(layer.linear[-1], f"{name}.out_proj")

    def layer_common(layer, name):
        norm(layer.ffn.layer_norm, f"{name}.final_layer_norm")
        linear(layer.ffn.linear_0, f"{name}.fc1")
        linear(layer.ffn.linear_1, f"{name}.fc2")
        attention(layer.self_attention, f"{name}.self_attn", True)
        norm(layer.self_attention.layer_norm, f"{name}.self_attn_layer_norm")

    model = whisper_spec.WhisperSpec(config["encoder_layers"], config["encoder_attention_heads"],
                                     config["decoder_layers"], config["decoder_attention_heads"])
    encoder, decoder = model.encoder, model.decoder
    linear(encoder.conv1, "model.encoder.conv1")
    linear(encoder.conv2, "model.encoder.conv2")
    encoder.position_encodings.encodings = w["model.encoder.embed_positions.weight"]
    norm(encoder.layer_norm, "model.encoder.layer_norm")
    for i, layer in enumerate(encoder.layer):
        layer_common(layer, f"model.encoder.layers.{i}")
    decoder.embeddings.weight = w["model.decoder.embed_tokens.weight"]
    decoder.position_encodings.encodings = w["model.decoder.embed_positions.weight"]
    norm(decoder.layer_norm, "model.decoder.layer_norm")
    for i, layer in enumerate(decoder.layer):
        name = f"model.decoder.layers.{i}"
        layer_common(layer, name)
        attention(layer.attention, f"{name}.encoder_attn", False)
        norm(layer.attention.layer_norm, f"{name}.encoder_attn_layer_norm")
    # The output projection is tied to the token embeddings.
    decoder.projection.weight = w.get("proj_out.weight", w["model.decoder.embed_tokens.weight"])

    model.config.suppress_ids = generation["suppress_tokens"]
    model.config.suppress_ids_begin = generation["begin_suppress_tokens"]
    model.config.alignment_heads = generation["alignment_heads"]
    model.config.lang_ids = sorted(generation["lang_to_id"].values())
    vocabulary = Tokenizer.from_file(str(source / "tokenizer.json")).get_vocab(with_added_tokens=True)
    tokens = [t for t, _ in sorted(vocabulary.items(), key=lambda item: item[1])][:config["vocab_size"]]
    tokens += ["<|%.2f|>" % (i * 0.02) for i in range(config["vocab_size"] - len(tokens))]  # timestamps
    model.register_vocabulary(tokens)
    model.validate()
    model.optimize(quantization="float32")
    model.save(str(out))


def prepared(name):
    """The snapshot and its converted folder, made once (a second process waits for the first)."""
    import fcntl

    source = snapshot(name)
    out = converted_folder(name, source.name)
    if (out / "model.bin").exists():
        return source, out
    out.parent.mkdir(parents=True, exist_ok=True)
    with open(f"{out}.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not (out / "model.bin").exists():
            print(f"intelligibility: converting {name} for CTranslate2 into {out}", file=sys.stderr)
            work = Path(tempfile.mkdtemp(dir=out.parent))
            try:
                convert(source, work)
                work.rename(out)
            finally:
                shutil.rmtree(work, ignore_errors=True)
    return source, out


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


def resample(x, rate, to=SAMPLE_RATE):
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
    def __init__(self, name, threads, compute_type="float32"):
        import ctranslate2
        from faster_whisper.feature_extractor import FeatureExtractor
        from tokenizers import Tokenizer

        source, folder = prepared(name)
        self.name = name
        self.ctranslate2 = ctranslate2
        self.model = ctranslate2.models.Whisper(str(folder), device="cpu", compute_type=compute_type,
                                                intra_threads=threads, inter_threads=1)
        self.tokenizer = Tokenizer.from_file(str(source / "tokenizer.json"))
        mels = json.loads((source / "preprocessor_config.json").read_text())["feature_size"]
        self.features = FeatureExtractor(feature_size=mels)
        # Greedy, English, no timestamps: the prompt that transformers' generate(language="en") sends.
        self.prompt = [self.tokenizer.token_to_id(t) for t in
                       ("<|startoftranscript|>", "<|en|>", "<|transcribe|>", "<|notimestamps|>")]

    def features_of(self, path):
        import numpy as np

        audio = resample(*read_wav(path))[:WINDOW]
        frames = WINDOW // self.features.hop_length
        return self.features(np.pad(audio, (0, WINDOW - len(audio))), padding=0)[:, :frames]

    def transcribe(self, paths, batch=8):
        import numpy as np

        texts = []
        for i in range(0, len(paths), batch):
            features = np.ascontiguousarray(np.stack([self.features_of(p) for p in paths[i:i + batch]]))
            results = self.model.generate(self.ctranslate2.StorageView.from_array(features),
                                          [self.prompt] * len(features), beam_size=1, max_length=448)
            texts += [self.tokenizer.decode(r.sequences_ids[0]).strip() for r in results]
        return texts
