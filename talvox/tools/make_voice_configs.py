#!/usr/bin/env python3
"""Rewrites the stand-in voice configurations (Piper layout) in talvox/resources/.

Each file keeps what it says of its voice (eSpeak NG voice, speakers, length scale, dataset and
language, and whether it is American); the rest is written again from those: the phoneme id map,
the standard one of Piper's eSpeak voices (the American voices know the seven extra symbols 154 to
160, the British one does not), the speaker names (our own: the stand-in graphs are the project's
small deterministic ones) and the fixed keys.

    tools/make_voice_configs.py            # rewrite resources/voice_config_*.json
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

def voice_of(c):
    """What a configuration says of its voice, the input of config(): an American voice is one whose
    id map has the American extras."""
    v = dict(voice=c["espeak"]["voice"], speakers=c["num_speakers"], length_scale=c["inference"]["length_scale"],
             extras=AMERICAN_EXTRAS[0] in c["phoneme_id_map"], full="piper_version" in c, dataset=c.get("dataset"))
    if v["full"]:
        v.update(code=c["language"]["code"], region=c["language"]["region"], country=c["language"]["country_english"])
    return v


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
    for path in sorted(out.glob("voice_config_*.json")):
        v = voice_of(json.loads(path.read_text(encoding="utf-8")))
        path.write_text(json.dumps(config(v), ensure_ascii=False, indent=4) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
