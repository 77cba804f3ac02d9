#!/usr/bin/env python3
"""Checks a release archive and its unpacked folder.

   check_package.py layout    ARCHIVE README.md          (both platforms)
   check_package.py checksums ARCHIVE FOLDER
   check_package.py notices   FOLDER COMPONENTS_FILE PLATFORM VOICES_JSON
   check_package.py versions  FOLDER VERSION_FILE        (Windows)
   check_package.py imports   FOLDER
   check_package.py headers   FOLDER C_COMPILER CXX_COMPILER

FOLDER is the archive's top folder, unpacked; VOICES_JSON the build's voice manifest. Every failure is printed; the exit status is 1 if any."""
import hashlib
import json
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_version  # noqa: E402

THIRD_PARTY_PE = {"onnxruntime.dll", "DirectML.dll"}
# What every 64-bit Windows 10 has in its system folder (the api-ms-win-* sets too).
SYSTEM_DLLS = {"advapi32.dll", "bcrypt.dll", "crypt32.dll", "d3d12.dll", "dbghelp.dll", "dxgi.dll", "gdi32.dll",
               "kernel32.dll", "msvcrt.dll", "mswsock.dll", "ntdll.dll", "ole32.dll", "oleaut32.dll",
               "setupapi.dll", "shell32.dll", "user32.dll", "ws2_32.dll"}
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def archive_files(archive):
    """The archive's files (no folders), relative to its single top folder."""
    if archive.endswith(".zip"):
        with zipfile.ZipFile(archive) as z:
            names = [n for n in z.namelist() if not n.endswith("/")]
    else:
        with tarfile.open(archive) as t:
            names = [m.name for m in t.getmembers() if not m.isdir()]
    tops = {n.split("/", 1)[0] for n in names}
    if len(tops) != 1:
        fail(f"the archive must hold one top folder, not {sorted(tops)}")
    return tops.pop() if tops else "", sorted(n.split("/", 1)[1] for n in names if "/" in n)


def documented_files(readme, platform):
    """The paths of the fenced block that follows "<!-- package-files PLATFORM -->" in README.md."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    m = re.search(rf"<!-- package-files {platform} -->\s*```[a-z]*\n(.*?)```", text, re.S)
    if not m:
        fail(f"README.md has no package-files {platform} block")
        return []
    # One file a line; a line that starts with a space continues the description above it.
    return sorted(line.split()[0] for line in m.group(1).splitlines() if line.strip() and not line[0].isspace())


def package_pe_files(folder):
    """The package's programs and DLLs, as its SHA256SUMS lists them (the tests put a SimConnect.dll
    beside the bridge that is not the package's)."""
    with open(os.path.join(folder, "SHA256SUMS"), encoding="utf-8") as f:
        names = [line.rstrip("\n").partition("  ")[2] for line in f]
    return sorted(os.path.join(folder, n) for n in names if n.lower().endswith((".exe", ".dll")))


def layout(archive, readme):
    top, files = archive_files(archive)
    name = re.match(r"(corvane-.+-(windows|linux)-x64)\.(zip|tar\.gz)$", os.path.basename(archive))
    if not name or top != name.group(1):
        fail(f"top folder {top!r} does not match the archive's name {os.path.basename(archive)}")
        return
    documented = documented_files(readme, name.group(2))
    for extra in sorted(set(files) - set(documented)):
        fail(f"in the archive but not documented: {extra}")
    for missing in sorted(set(documented) - set(files)):
        fail(f"documented but not in the archive: {missing}")
    print(f"{len(files)} files, {len(documented)} documented")


def four_numbers(version):
    parts = version.split(".")
    return ".".join(parts + ["0"] * (4 - len(parts)))


def versions(folder, version_file):
    with open(version_file, encoding="utf-8") as f:
        version = f.readline().strip()
    seen = 0
    for path in package_pe_files(folder):
        name = os.path.basename(path)
        seen += 1
        info = pe_version.read(path)
        v = info["version"]
        if v is None:
            fail(f"{name}: no version resource")
            continue
        strings = v["strings"]
        print(f"{name}: {v['file_version']} {strings.get('FileDescription', '')!r} "
              f"symbols={info['symbol_table']} debug={len(info['debug_sections'])}")
        if strings.get("OriginalFilename", "").lower() != name.lower():
            fail(f"{name}: OriginalFilename is {strings.get('OriginalFilename')!r}")
        if name in THIRD_PARTY_PE:
            continue
        expected = {"FileVersion": version, "ProductVersion": version, "ProductName": "Corvane",
                    "OriginalFilename": name}
        for key, want in expected.items():
            if strings.get(key) != want:
                fail(f"{name}: {key} is {strings.get(key)!r}, not {want!r}")
        for key in ("CompanyName", "FileDescription", "LegalCopyright"):
            if not strings.get(key):
                fail(f"{name}: {key} is empty")
        if v["file_version"] != four_numbers(version) or v["product_version"] != four_numbers(version):
            fail(f"{name}: fixed versions {v['file_version']}/{v['product_version']}, not {four_numbers(version)}")
        want_type = 1 if name.endswith(".exe") else 2  # VFT_APP, VFT_DLL
        if v["file_type"] != want_type:
            fail(f"{name}: file type {v['file_type']}, not {want_type}")
        if info["symbol_table"] or info["debug_sections"]:
            fail(f"{name}: not stripped ({info['debug_sections'] or 'symbol table'})")
    if seen == 0:
        fail(f"no .exe or .dll under {folder}")


def imports(folder):
    """Every DLL a packaged file imports is in the package, a system DLL, or named in its README
    (what the integrator must provide); Wine has many DLLs built in that a Windows machine lacks."""
    with open(os.path.join(folder, "README"), encoding="utf-8") as f:
        readme = f.read().lower()
    files = package_pe_files(folder)
    packaged = {os.path.basename(path).lower() for path in files}
    for path in files:
        needed = [d for d in pe_version.read(path)["imports"]
                  if d.lower() not in packaged and d.lower() not in SYSTEM_DLLS
                  and not d.lower().startswith("api-ms-win-")]
        print(f"{os.path.basename(path)} needs from outside the package: {needed}")
        for dll in needed:
            if dll.lower() not in readme:
                fail(f"{os.path.basename(path)} imports {dll}, which is neither packaged, a system DLL "
                     "nor named in the README")


def checksums(archive, folder):
    _, files = archive_files(archive)
    listed = {}
    with open(os.path.join(folder, "SHA256SUMS"), encoding="utf-8") as f:
        for line in f:
            digest, _, name = line.rstrip("\n").partition("  ")
            if name in listed:
                fail(f"SHA256SUMS lists {name} twice")
            listed[name] = digest
    want = set(files) - {"SHA256SUMS"}
    for name in sorted(want - set(listed)):
        fail(f"SHA256SUMS does not list {name}")
    for name in sorted(set(listed) - want):
        fail(f"SHA256SUMS lists {name}, which the archive does not hold")
    for name, digest in sorted(listed.items()):
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            actual = hashlib.sha256(f.read()).hexdigest()
        if actual != digest:
            fail(f"{name}: checksum {actual} does not match SHA256SUMS")
    print(f"{len(listed)} checksums")


def notices(folder, components_file, platform, manifest_file):
    with open(os.path.join(folder, "THIRD_PARTY_NOTICES"), encoding="utf-8") as f:
        text = f.read()
    names = []
    with open(components_file, encoding="utf-8") as f:
        for line in f:
            fields = [x.strip() for x in line.split(" | ")]
            if len(fields) == 5 and not line.startswith("#") and platform in fields[1].split(","):
                names.append(fields[0])
    for name in names:
        # A section: its name and version alone on a line between two rules, then the licence text.
        m = re.search(r"^=+\n" + re.escape(name) + r" (\S+)\n\n.*?\n=+\n\n(.*?)(?=\n=+\n|\Z)", text, re.S | re.M)
        if not m:
            fail(f"THIRD_PARTY_NOTICES has no section for {name}")
        elif len(m.group(2).strip()) < 200 and "NOT INCLUDED" not in m.group(2):
            fail(f"THIRD_PARTY_NOTICES: the licence text of {name} is only {len(m.group(2).strip())} characters")
    with open(manifest_file, encoding="utf-8") as f:
        voices = json.load(f)["voices"]
    if not voices:
        fail(f"{manifest_file} names no voice models")
    for voice in voices:
        said = "a generated stand-in voice" if voice["stand_in"] else "a trained voice"
        if not re.search(rf"^  {voice['model']}: {said}", text, re.M):
            fail(f"THIRD_PARTY_NOTICES does not say that voice model {voice['model']} is {said}")
    if "/usr/share/common-licenses/GPL-3\n" not in text:
        fail("THIRD_PARTY_NOTICES lacks the GPL-3 text its eSpeak NG data section refers to")
    print(f"{len(names)} components, {len(text)} characters")


def headers(folder, cc, cxx):
    with tempfile.TemporaryDirectory() as tmp:
        for header in sorted(os.listdir(os.path.join(folder, "include"))):
            for compiler, language in ((cc, "c"), (cxx, "c++")):
                source = os.path.join(tmp, "one." + ("c" if language == "c" else "cpp"))
                with open(source, "w", encoding="utf-8") as f:
                    f.write(f"#include <{header}>\n")
                r = subprocess.run([compiler, "-fsyntax-only", "-Wall", "-Wextra", "-Werror", "-I",
                                    os.path.join(folder, "include"), source], capture_output=True, text=True)
                if r.returncode != 0:
                    fail(f"{header} does not compile alone as {language}:\n{r.stderr}")
        # The import libraries link a C program that calls into every library.
        program = os.path.join(tmp, "caller.c")
        with open(program, "w", encoding="utf-8") as f:
            f.write("#include <cpuprobe.h>\n#include <skyherd.h>\n#include <talvox.h>\n"
                    "int main(void) { Talvox_Shutdown(); closeSimConnect(); return (int)has_avx(); }\n")
        lib = os.path.join(folder, "lib")
        if os.path.isfile(os.path.join(lib, "Talvox.lib")):  # Windows: the import libraries
            libraries = [os.path.join(lib, name) for name in ("Talvox.lib", "Skyherd.lib", "cpuprobe.lib")]
        else:  # Linux: the shared libraries, whose own dependencies are beside them
            libraries = ["-L", lib, "-lTalvox", "-lSkyherd", "-lcpuprobe", f"-Wl,-rpath-link,{lib}"]
        r = subprocess.run([cc, "-I", os.path.join(folder, "include"), program, "-o", os.path.join(tmp, "caller.exe")]
                           + libraries, capture_output=True, text=True)
        if r.returncode != 0:
            fail(f"a C program does not link against the packaged libraries:\n{r.stderr}")
    print("headers and libraries checked")


def main(argv):
    commands = {"layout": (layout, 2), "versions": (versions, 2), "checksums": (checksums, 2), "imports": (imports, 1),
                "notices": (notices, 4), "headers": (headers, 3)}
    if len(argv) < 2 or argv[1] not in commands or len(argv) - 2 != commands[argv[1]][1]:
        print(__doc__, file=sys.stderr)
        return 2
    commands[argv[1]][0](*argv[2:])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
