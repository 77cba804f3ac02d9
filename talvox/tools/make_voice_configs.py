#!/usr/bin/env python3
"""Writes the built-in voice configurations (Piper layout) into talvox/resources/.

The phoneme id map is the standard one of Piper's eSpeak voices; the American voices know the
seven extra symbols 154 to 160, the British one does not. Speaker names are our own: the voice
models are the project's small deterministic ones.

    tools/make_voice_configs.py            # rewrite the three files
"""
import json
import pathlib

# Symbol order gives the ids: 0 .. 153, then the American extras 154 .. 160.
BASE_SYMBOLS = (
    ["_", "^", "$", " ", "!", "'", "(", ")", ",", "-", ".", ":", ";", "?"]
    + list("abcdefhijklmnopqrstuvwxyz")
    + list("æçðøħŋœǀǁǂǃɐɑɒɓɔɕɖɗɘəɚɛɜɞɟɠɡɢɣɤɥɦɧɨɪɫɬɭɮɯɰɱɲɳɴɵɶɸɹɺɻɽɾʀʁʂʃʄʈʉʊʋʌʍʎʏʐʑʒʔʕʘʙʛʜʝʟʡʢʲˈˌːˑ˞βθχᵻⱱ")
    + list("0123456789")
    + ["\u0327", "\u0303", "\u032a", "\u032f", "\u0329", "ʰ", "ˤ", "ε", "↓", "#", '"', "↑", "\u033a", "\u033b"]
)
AMERICAN_EXTRAS = ["g", "ʦ", "X", "\u031d", "\u030a", "ɝ", "ʷ"]

VOICES = {
    1004: dict(voice="en", speakers=904, length_scale=1, dataset="libritts_r", code="en_US",
               region="US", country="United States", extras=True, full=True),
    1005: dict(voice="en", speakers=109, length_scale=1.4, dataset="vctk", code="en_GB",
               region="GB", country="Great Britain", extras=False, full=True),
    1008: dict(voice="en", speakers=375, length_scale=1.0, dataset=None, code="en_US",
               region="US", country="United States", extras=True, full=False),
}


def config(v):
    symbols = BASE_SYMBOLS + (AMERICAN_EXTRAS if v["extras"] else [])
    assert len(BASE_SYMBOLS) == 154 and len(set(symbols)) == len(symbols)
    c = {
        "audio": {"sample_rate": 22050, "quality": "medium"},
        "espeak": {"voice": v["voice"]},
        "inference": {"noise_scale": 0.333, "length_scale": v["length_scale"], "noise_w": 0.333},
        "phoneme_type": "espeak",
        "phoneme_id_map": {s: [i] for i, s in enumerate(symbols)},
        "num_symbols": 256,
        "num_speakers": v["speakers"],
        "speaker_id_map": {f"speaker_{i:03d}": i for i in range(v["speakers"])},
    }
    if v["full"]:
        c["phoneme_map"] = {}
        c["piper_version"] = "1.0.0"
        c["language"] = {
            "code": v["code"], "family": "en", "region": v["region"], "name_native": "English",
            "name_english": "English", "country_english": v["country"],
        }
        c["dataset"] = v["dataset"]
    return c


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / "resources"
    for rid, v in VOICES.items():
        text = json.dumps(config(v), ensure_ascii=False, indent=4) + "\n"
        (out / f"voice_config_{rid}.json").write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
