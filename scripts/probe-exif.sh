#!/usr/bin/env bash
# Compares the program's image properties (bench_fileinfo --dump) with `exiftool -n -j -G1` per
# field (size, orientation, DPI, colour model, Make, Model, DateTimeOriginal, ExposureTime,
# FNumber, ISO, GPS) over the files given, or over the file information benchmark's corpus.
# Prints per field how many files were compared and how many agree, and each disagreement.
# exiftool (libimage-exiftool-perl) is installed when missing; only this script needs it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVRA_BUILD_DIR:-$root/build}"
if ! command -v exiftool > /dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends libimage-exiftool-perl
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ "$#" -eq 0 ]; then
  corpus="$(ls -d "${TMPDIR:-/tmp}"/tavra-bench-fileinfo-* 2>/dev/null | head -1)"
  [ -n "$corpus" ] || { echo "no corpus: run bench_fileinfo first, or name files" >&2; exit 2; }
  find "$corpus" -type f ! -name complete | sort > "$work/list"
else
  printf '%s\n' "$@" > "$work/list"
fi
QT_QPA_PLATFORM=offscreen xargs -d '\n' "$build/bench/bench_fileinfo" --dump < "$work/list" > "$work/ours.jsonl"
exiftool -n -j -G1 -@ "$work/list" > "$work/theirs.json" 2> /dev/null || true
python3 - "$work/ours.jsonl" "$work/theirs.json" <<'PY'
import json, math, sys
ours = {}
for line in open(sys.argv[1]):
    o = json.loads(line); ours[o["SourceFile"]] = o
theirs = {t["SourceFile"]: t for t in json.load(open(sys.argv[2]))}

def first(t, *names):
    for n in names:
        for k, v in t.items():
            if k == n or k.endswith(":" + n) and n.find(":") < 0:
                return v
    return None

def same(a, b):
    if a is None or b is None: return a is None and b is None
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return math.isclose(float(a), float(b), rel_tol=1e-6, abs_tol=1e-9)
    return str(a).strip() == str(b).strip()

def colour(t):
    pi = first(t, "IFD0:PhotometricInterpretation")
    if pi is not None: return {0: "Gray", 1: "Gray", 2: "RGB", 3: "RGB", 5: "CMYK", 8: "Lab"}.get(pi)
    ct = first(t, "PNG:ColorType")
    if ct is not None: return "Gray" if ct in (0, 4) else "RGB"
    cc = first(t, "File:ColorComponents")
    if cc is not None: return {1: "Gray", 3: "RGB", 4: "CMYK"}.get(cc)
    return None

def iso(o):
    v = o.get("{Exif}", {}).get("ISOSpeedRatings")
    return v.get("0") if isinstance(v, dict) else v

fields = {
    "size": (lambda o: (o.get("PixelWidth"), o.get("PixelHeight")) if "PixelWidth" in o else None,
             lambda t: (first(t, "File:ImageWidth", "PNG:ImageWidth", "IFD0:ImageWidth", "RIFF:ImageWidth", "VP8:ImageWidth", "VP8L:ImageWidth", "VP8X:ImageWidth"),
                        first(t, "File:ImageHeight", "PNG:ImageHeight", "IFD0:ImageHeight", "RIFF:ImageHeight", "VP8:ImageHeight", "VP8L:ImageHeight", "VP8X:ImageHeight"))),
    "orientation": (lambda o: o.get("Orientation"), lambda t: first(t, "IFD0:Orientation")),
    "DPI": (lambda o: o.get("DPIWidth"), lambda t: dpi_theirs(t)),
    "colour model": (lambda o: o.get("ColorModel"), colour),
    "Make": (lambda o: o.get("{TIFF}", {}).get("Make"), lambda t: first(t, "IFD0:Make")),
    "Model": (lambda o: o.get("{TIFF}", {}).get("Model"), lambda t: first(t, "IFD0:Model")),
    "DateTimeOriginal": (lambda o: o.get("{Exif}", {}).get("DateTimeOriginal"), lambda t: first(t, "ExifIFD:DateTimeOriginal")),
    "ExposureTime": (lambda o: o.get("{Exif}", {}).get("ExposureTime"), lambda t: first(t, "ExifIFD:ExposureTime")),
    "FNumber": (lambda o: o.get("{Exif}", {}).get("FNumber"), lambda t: first(t, "ExifIFD:FNumber")),
    "ISO": (iso, lambda t: first(t, "ExifIFD:ISO")),
    "GPS": (lambda o: (o.get("{GPS}", {}).get("Latitude"), o.get("{GPS}", {}).get("Longitude")) if "{GPS}" in o else None,
            lambda t: (abs(first(t, "GPS:GPSLatitude")), abs(first(t, "GPS:GPSLongitude"))) if first(t, "GPS:GPSLatitude") is not None else None),
}
# DPI: exiftool's IFD0 resolution in inches where the file gives one.
def dpi_theirs(t):
    x = first(t, "IFD0:XResolution"); unit = first(t, "IFD0:ResolutionUnit")
    if x is None: return None
    return x * 2.54 if unit == 3 else (x if unit in (None, 2) else None)

bad = 0
for name, (get_ours, get_theirs) in fields.items():
    compared = agree = 0
    for path, t in theirs.items():
        o = ours.get(path)
        if o is None: continue
        b = get_theirs(t)
        if b is None or (isinstance(b, tuple) and None in b): continue
        a = get_ours(o)
        compared += 1
        ok = same(a, b) if not isinstance(b, tuple) else (a is not None and all(same(x, y) for x, y in zip(a, b)))
        if ok: agree += 1
        elif bad < 40:
            bad += 1; print(f"  {name}: {path}: ours {a!r}, exiftool {b!r}")
    print(f"{name}: {agree}/{compared} agree")
PY
