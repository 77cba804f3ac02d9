#!/usr/bin/python3
"""Builds the library's three built-in voice models as small synthetic ONNX graphs.

No trained neural voice can be had on the build machines, so these graphs stand in for them: they
take exactly the inputs of a Piper voice ("input", "input_lengths", "scales", "sid") and give one
4-D float tensor of audio at 22050 Hz. Each phoneme id becomes a short, enveloped sound from a
table: vowels and sonorants are harmonic series shaped by two formants, fricatives and stops are
noise, pauses are silence. length_scale stretches every duration, the speaker id picks a row of
the speaker table (pitch and vocal-tract size), noise_scale adds breath noise and noise_w vibrato.
Everything is computed from fixed formulas, so the same ids always give the same samples.

Usage: make_voice_models.py OUT_DIR MODEL_ID CONFIG VARIANT   writes OUT_DIR/voice_<MODEL_ID>.onnx
  CONFIG   the stand-in configuration of the voice (its "num_speakers" speaker rows)
  VARIANT  the voice's place in the voice table: picks the pitch and the output layout
"""

import json
import math
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

SAMPLE_RATE = 22050
NUM_SYMBOLS = 256
HARMONICS = 24

# By the voice's place in the table: the position of the time axis in the 4-D output (real voices
# disagree on that order, and the library must not depend on it) and the base pitch.
VARIANTS = [
    {"output_shape": [1, 1, 1, -1], "pitch_base": 85.0},
    {"output_shape": [1, 1, -1, 1], "pitch_base": 90.0},
    {"output_shape": [1, -1, 1, 1], "pitch_base": 80.0},
]

# The symbols of the standard eSpeak phoneme id map, in id order from 0.
SYMBOLS = (
    ["_", "^", "$", " ", "!", "'", "(", ")", ",", "-", ".", ":", ";", "?"]
    + list("abcdefhijklmnopqrstuvwxyz")
    + list("æçðøħŋœǀǁǂǃɐɑɒɓɔɕɖɗɘəɚɛɜɞɟɠɡɢɣɤɥɦɧɨɪɫɬɭɮɯɰɱɲɳɴɵɶɸɹɺɻɽɾʀʁʂʃʄʈʉʊʋʌʍʎʏʐʑʒʔʕʘʙʛʜʝʟʡʢʲ")
    + ["ˈ", "ˌ", "ː", "ˑ", "˞", "β", "θ", "χ", "ᵻ", "ⱱ"]
    + list("0123456789")
    + ["\u0327", "\u0303", "\u032a", "\u032f", "\u0329", "ʰ", "ˤ", "ε", "↓", "#", '"', "↑", "\u033a", "\u033b"]
)
EXTRA_SYMBOLS = {154: "g", 155: "ʦ", 156: "X"}
assert SYMBOLS.index("ə") == 59 and SYMBOLS.index("ʊ") == 100 and SYMBOLS.index("ˈ") == 120
assert SYMBOLS.index("0") == 130 and SYMBOLS.index("\u0303") == 141 and SYMBOLS.index("\u0329") == 144

# First and second formants (Hz) of the vowels.
VOWELS = {
    "i": (280, 2250), "ɪ": (400, 1920), "e": (420, 2100), "ɛ": (550, 1770), "æ": (690, 1660),
    "a": (760, 1300), "ɐ": (660, 1300), "ɑ": (730, 1090), "ɒ": (600, 900), "ɔ": (570, 840),
    "o": (450, 800), "ʊ": (450, 1030), "u": (310, 870), "ʌ": (640, 1190), "ə": (500, 1500),
    "ɚ": (490, 1350), "ɜ": (560, 1480), "ᵻ": (400, 1700), "ɨ": (400, 1600), "y": (300, 1800),
    "ø": (400, 1600), "œ": (550, 1500), "ʉ": (330, 1400), "ɵ": (450, 1300), "ɘ": (450, 1500),
    "ɤ": (450, 1100), "ɯ": (330, 1200), "ɶ": (750, 1200), "ɞ": (550, 1400), "ε": (550, 1770),
}
SONORANTS = {  # voiced, quieter and shorter than vowels
    "l": (360, 1300), "ɫ": (360, 1000), "ɹ": (420, 1300), "r": (420, 1300), "ɾ": (450, 1500),
    "w": (300, 700), "j": (280, 2200), "m": (280, 1000), "n": (280, 1700), "ŋ": (280, 2000),
    "ɲ": (280, 2000), "ɱ": (280, 1000), "ʋ": (320, 1200), "ɻ": (420, 1300), "ʍ": (300, 700),
}
FRICATIVES = set("sʃfθhxçχɕʂɸħʜ")
VOICED_FRICATIVES = set("zʒvðʝɣβʑʐɦ")
STOPS = set("ptkcqʔʈ")
VOICED_STOPS = set("bdɡgɖɟɢɓɗɠʛ")
PAUSES = {",": 0.15, ".": 0.22, "!": 0.22, "?": 0.22, ";": 0.15, ":": 0.12, " ": 0.03,
          "^": 0.05, "$": 0.08, "_": 0.004}


def symbol_tables():
    """Duration (samples at length_scale 1), amplitude, F1, F2 and voicing for every id."""
    dur = np.zeros(NUM_SYMBOLS, np.float32)
    amp = np.zeros(NUM_SYMBOLS, np.float32)
    f1 = np.full(NUM_SYMBOLS, 500.0, np.float32)
    f2 = np.full(NUM_SYMBOLS, 1500.0, np.float32)
    voicing = np.ones(NUM_SYMBOLS, np.float32)
    symbols = {i: s for i, s in enumerate(SYMBOLS)}
    symbols.update(EXTRA_SYMBOLS)
    for i in range(NUM_SYMBOLS):
        s = symbols.get(i)
        seconds, level = 0.07, 0.5  # unknown symbols: a neutral vowel
        if s in PAUSES:
            seconds, level = PAUSES[s], 0.0
        elif s in VOWELS:
            seconds, level = 0.095, 0.9
            f1[i], f2[i] = VOWELS[s]
        elif s in SONORANTS:
            seconds, level = 0.065, 0.6
            f1[i], f2[i] = SONORANTS[s]
        elif s in FRICATIVES:
            seconds, level, voicing[i] = 0.085, 0.35, 0.0
        elif s in VOICED_FRICATIVES:
            seconds, level, voicing[i] = 0.075, 0.45, 0.5
            f1[i], f2[i] = 300, 1500
        elif s in STOPS:
            seconds, level, voicing[i] = 0.055, 0.4, 0.0
        elif s in VOICED_STOPS:
            seconds, level, voicing[i] = 0.05, 0.5, 0.6
            f1[i], f2[i] = 300, 1200
        elif s in ("ˈ", "ˌ", "ˑ", "˞") or (s is not None and 0x300 <= ord(s) <= 0x36F):
            seconds, level = 0.002, 0.0  # marks shape their neighbours in a real voice
        elif s == "ː":
            seconds, level = 0.06, 0.7  # lengthening: carry on with a neutral vowel
        elif s is not None and s.isdigit():
            seconds, level = 0.07, 0.5
        elif s in ("'", "-", "(", ")", '"', "#", "↓", "↑", "ǀ", "ǁ", "ǂ", "ǃ", "ʘ"):
            seconds, level = 0.01, 0.0
        dur[i] = seconds * SAMPLE_RATE
        amp[i] = level
    return dur, amp, f1, f2, voicing


def speaker_table(count):
    """Row k: fundamental frequency and formant scale of speaker k, spread by the golden ratio."""
    golden = (math.sqrt(5.0) - 1.0) / 2.0
    rows = []
    for k in range(count):
        u = (k * golden) % 1.0
        v = (k * golden * golden + 0.37) % 1.0
        rows.append([85.0 + 170.0 * u, 0.88 + 0.26 * v])
    return np.array(rows, np.float32)


def const(name, value, dtype):
    return numpy_helper.from_array(np.array(value, dtype), name)


def build_model(model_id, num_speakers, variant):
    variant_def = dict(VARIANTS[variant % len(VARIANTS)], speakers=num_speakers)
    dur, amp, f1, f2, voicing = symbol_tables()
    speakers = speaker_table(variant_def["speakers"])
    speakers[:, 0] += variant_def["pitch_base"] - 85.0

    inits = [
        numpy_helper.from_array(dur, "dur_table"),
        numpy_helper.from_array(amp, "amp_table"),
        numpy_helper.from_array(f1, "f1_table"),
        numpy_helper.from_array(f2, "f2_table"),
        numpy_helper.from_array(voicing, "voicing_table"),
        numpy_helper.from_array(speakers, "speaker_table"),
        const("axis0", [0], np.int64),
        const("axis1", [1], np.int64),
        const("zero_i", [0], np.int64),
        const("one_i", 1, np.int64),
        const("zero_s", 0, np.int64),
        const("last", [-1], np.int64),
        const("idx0", 0, np.int64),
        const("idx1", 1, np.int64),
        const("idx2", 2, np.int64),
        const("one_f", 1.0, np.float32),
        const("max_dur", 2.0 * SAMPLE_RATE, np.float32),
        const("ramp_inv", 1.0 / (0.004 * SAMPLE_RATE), np.float32),
        const("inv_rate", 1.0 / SAMPLE_RATE, np.float32),
        const("decl_start", 1.08, np.float32),
        const("decl_span", 0.18, np.float32),
        const("vib_rate", 2.0 * math.pi * 5.5 / SAMPLE_RATE, np.float32),
        const("vib_depth", 0.03, np.float32),
        const("two_pi", 2.0 * math.pi, np.float32),
        const("harmonics", np.arange(1, HARMONICS + 1, dtype=np.float32).reshape(1, HARMONICS),
              np.float32),
        const("bw1_inv", 1.0 / 90.0, np.float32),
        const("bw2_inv", 1.0 / 140.0, np.float32),
        const("f2_gain", 0.6, np.float32),
        const("tilt", 0.03, np.float32),
        const("hash_period", 7919, np.int64),
        const("hash_a", 12.9898, np.float32),
        const("hash_b", 43758.5453, np.float32),
        const("two_f", 2.0, np.float32),
        const("fric_gain", 0.6, np.float32),
        const("breath_gain", 0.12, np.float32),
        const("gain", 0.8, np.float32),
        const("out_shape", variant_def["output_shape"], np.int64),
    ]

    n = helper.make_node
    nodes = [
        # The ids the caller says are valid.
        n("Squeeze", ["input", "axis0"], ["ids_row"]),
        n("Slice", ["ids_row", "zero_i", "input_lengths", "axis0"], ["ids"]),
        n("Gather", ["scales", "idx0"], ["noise_scale"]),
        n("Gather", ["scales", "idx1"], ["length_scale"]),
        n("Gather", ["scales", "idx2"], ["noise_w"]),
        # Durations in samples, at least one each and bounded, whatever the scale.
        n("Gather", ["dur_table", "ids"], ["base_dur"]),
        n("Mul", ["base_dur", "length_scale"], ["scaled_dur"]),
        n("Floor", ["scaled_dur"], ["floor_dur"]),
        n("Clip", ["floor_dur", "one_f", "max_dur"], ["clipped_dur"]),
        n("IsNaN", ["scaled_dur"], ["dur_nan"]),
        n("Where", ["dur_nan", "one_f", "clipped_dur"], ["dur_f"]),
        n("Cast", ["dur_f"], ["dur"], to=TensorProto.INT64),
        n("CumSum", ["dur", "zero_s"], ["ends"]),
        n("Sub", ["ends", "dur"], ["starts"]),
        n("Gather", ["ends", "last"], ["total"]),
        # Which phoneme each sample belongs to: a one at every phoneme start, summed up.
        n("ConstantOfShape", ["total"], ["zeros_t"], value=helper.make_tensor("v", TensorProto.INT64, [1], [0])),
        n("Shape", ["ids"], ["ids_shape"]),
        n("ConstantOfShape", ["ids_shape"], ["ones_n"], value=helper.make_tensor("v", TensorProto.INT64, [1], [1])),
        n("ScatterElements", ["zeros_t", "starts", "ones_n"], ["marks"], axis=0),
        n("CumSum", ["marks", "zero_s"], ["marks_sum"]),
        n("Sub", ["marks_sum", "one_i"], ["phone"]),
        n("Squeeze", ["total", "axis0"], ["total_s"]),
        n("Range", ["zero_s", "total_s", "one_i"], ["t"]),
        n("Gather", ["starts", "phone"], ["phone_start"]),
        n("Sub", ["t", "phone_start"], ["pos_i"]),
        n("Cast", ["pos_i"], ["pos"], to=TensorProto.FLOAT),
        n("Gather", ["dur_f", "phone"], ["phone_dur"]),
        n("Gather", ["ids", "phone"], ["sym"]),
        n("Gather", ["amp_table", "sym"], ["amp"]),
        n("Gather", ["f1_table", "sym"], ["f1"]),
        n("Gather", ["f2_table", "sym"], ["f2"]),
        n("Gather", ["voicing_table", "sym"], ["voicing"]),
        # Short attack and release so neighbouring sounds do not click.
        n("Add", ["pos", "one_f"], ["pos1"]),
        n("Mul", ["pos1", "ramp_inv"], ["attack"]),
        n("Sub", ["phone_dur", "pos"], ["left"]),
        n("Mul", ["left", "ramp_inv"], ["release"]),
        n("Min", ["attack", "release", "one_f"], ["env"]),
        # Speaker: pitch and formant scale from its row.
        n("Gather", ["speaker_table", "sid"], ["speaker"]),
        n("Gather", ["speaker", "idx0"], ["f0_base"], axis=1),
        n("Gather", ["speaker", "idx1"], ["formant_scale"], axis=1),
        # Pitch falls over the utterance; noise_w adds vibrato.
        n("Cast", ["t"], ["t_f"], to=TensorProto.FLOAT),
        n("Cast", ["total"], ["total_f"], to=TensorProto.FLOAT),
        n("Div", ["t_f", "total_f"], ["progress"]),
        n("Mul", ["progress", "decl_span"], ["decl_drop"]),
        n("Sub", ["decl_start", "decl_drop"], ["decl"]),
        n("Mul", ["t_f", "vib_rate"], ["vib_phase"]),
        n("Sin", ["vib_phase"], ["vib_sin"]),
        n("Mul", ["vib_sin", "noise_w"], ["vib_w"]),
        n("Mul", ["vib_w", "vib_depth"], ["vib"]),
        n("Add", ["vib", "one_f"], ["vib1"]),
        n("Mul", ["decl", "vib1"], ["contour"]),
        n("Mul", ["contour", "f0_base"], ["f0"]),
        # Phase in cycles, kept fractional so float precision holds over long phrases.
        n("Mul", ["f0", "inv_rate"], ["cycles_step"]),
        n("CumSum", ["cycles_step", "zero_s"], ["cycles"]),
        n("Floor", ["cycles"], ["cycles_floor"]),
        n("Sub", ["cycles", "cycles_floor"], ["cycles_frac"]),
        n("Mul", ["cycles_frac", "two_pi"], ["phase"]),
        n("Unsqueeze", ["phase", "axis1"], ["phase_col"]),
        n("Mul", ["phase_col", "harmonics"], ["phase_h"]),
        n("Sin", ["phase_h"], ["wave_h"]),
        n("Unsqueeze", ["f0", "axis1"], ["f0_col"]),
        n("Mul", ["f0_col", "harmonics"], ["freq_h"]),
        # Two resonances per sound, scaled by the speaker's vocal tract.
        n("Mul", ["f1", "formant_scale"], ["f1_s"]),
        n("Mul", ["f2", "formant_scale"], ["f2_s"]),
        n("Unsqueeze", ["f1_s", "axis1"], ["f1_col"]),
        n("Unsqueeze", ["f2_s", "axis1"], ["f2_col"]),
        n("Sub", ["freq_h", "f1_col"], ["d1"]),
        n("Mul", ["d1", "bw1_inv"], ["d1n"]),
        n("Mul", ["d1n", "d1n"], ["d1sq"]),
        n("Add", ["d1sq", "one_f"], ["r1den"]),
        n("Reciprocal", ["r1den"], ["r1"]),
        n("Sub", ["freq_h", "f2_col"], ["d2"]),
        n("Mul", ["d2", "bw2_inv"], ["d2n"]),
        n("Mul", ["d2n", "d2n"], ["d2sq"]),
        n("Add", ["d2sq", "one_f"], ["r2den"]),
        n("Reciprocal", ["r2den"], ["r2raw"]),
        n("Mul", ["r2raw", "f2_gain"], ["r2"]),
        n("Reciprocal", ["harmonics"], ["inv_h"]),
        n("Mul", ["inv_h", "tilt"], ["floor_w"]),
        n("Add", ["r1", "r2"], ["r12"]),
        n("Add", ["r12", "floor_w"], ["weights"]),
        n("Mul", ["weights", "wave_h"], ["weighted"]),
        n("ReduceSum", ["weighted", "axis1"], ["voiced_sum"], keepdims=0),
        n("ReduceSum", ["weights", "axis1"], ["weight_sum"], keepdims=0),
        n("Div", ["voiced_sum", "weight_sum"], ["voiced"]),
        # Deterministic noise in [-1, 1] from a hash of the sample index.
        n("Mod", ["t", "hash_period"], ["t_mod"]),
        n("Cast", ["t_mod"], ["t_mod_f"], to=TensorProto.FLOAT),
        n("Mul", ["t_mod_f", "hash_a"], ["hash_arg"]),
        n("Sin", ["hash_arg"], ["hash_sin"]),
        n("Mul", ["hash_sin", "hash_b"], ["hash_big"]),
        n("Floor", ["hash_big"], ["hash_floor"]),
        n("Sub", ["hash_big", "hash_floor"], ["hash_frac"]),
        n("Mul", ["hash_frac", "two_f"], ["hash2"]),
        n("Sub", ["hash2", "one_f"], ["noise"]),
        # Mix: voiced part, fricative noise, breath noise on voiced parts.
        n("Mul", ["voicing", "voiced"], ["mix_v"]),
        n("Sub", ["one_f", "voicing"], ["unvoicing"]),
        n("Mul", ["unvoicing", "noise"], ["mix_n0"]),
        n("Mul", ["mix_n0", "fric_gain"], ["mix_n"]),
        n("Mul", ["noise", "noise_scale"], ["breath0"]),
        n("Mul", ["breath0", "breath_gain"], ["breath1"]),
        n("Mul", ["breath1", "voicing"], ["breath"]),
        n("Add", ["mix_v", "mix_n"], ["mix_vn"]),
        n("Add", ["mix_vn", "breath"], ["mix"]),
        n("Mul", ["mix", "env"], ["shaped"]),
        n("Mul", ["shaped", "amp"], ["loud"]),
        n("Mul", ["loud", "gain"], ["audio"]),
        n("Reshape", ["audio", "out_shape"], ["output"]),
    ]
    out_dims = ["time" if d == -1 else d for d in variant_def["output_shape"]]
    graph = helper.make_graph(
        nodes,
        f"synthetic_voice_{model_id}",
        [
            helper.make_tensor_value_info("input", TensorProto.INT64, [1, "phonemes"]),
            helper.make_tensor_value_info("input_lengths", TensorProto.INT64, [1]),
            helper.make_tensor_value_info("scales", TensorProto.FLOAT, [3]),
            helper.make_tensor_value_info("sid", TensorProto.INT64, [1]),
        ],
        [helper.make_tensor_value_info("output", TensorProto.FLOAT, out_dims)],
        initializer=inits,
    )
    model = helper.make_model(
        graph,
        producer_name="talvox-make-voice-models",
        producer_version="1",
        opset_imports=[helper.make_opsetid("", 15)],
        doc_string="Synthetic stand-in voice: not a trained model.",
    )
    model.ir_version = 8
    helper.set_model_props(model, {"synthetic": "true", "speakers": str(variant_def["speakers"]),
                                   "sample_rate": str(SAMPLE_RATE)})
    onnx.checker.check_model(model, full_check=True)
    return model


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    out_dir, model_id, config_path, variant = argv[1], int(argv[2]), argv[3], int(argv[4])
    with open(config_path, encoding="utf-8") as f:
        speakers = int(json.load(f).get("num_speakers", 1))
    os.makedirs(out_dir, exist_ok=True)
    data = build_model(model_id, speakers, variant).SerializeToString()
    path = os.path.join(out_dir, f"voice_{model_id}.onnx")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
