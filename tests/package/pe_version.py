#!/usr/bin/env python3
"""Reads the version resource and the symbol-table state of a Windows PE file (.exe, .dll).

   pe_version.py FILE...   prints one JSON object per file

Only what the package tests need: the resource tree down to RT_VERSION, VS_FIXEDFILEINFO and the
StringFileInfo strings, the DLLs the file imports, and whether the COFF symbol table or .debug
sections are still there."""
import json
import struct
import sys

RT_VERSION = 16
FIXED_SIGNATURE = 0xFEEF04BD


class PeError(Exception):
    pass


def _u16(data, off):
    return struct.unpack_from("<H", data, off)[0]


def _u32(data, off):
    return struct.unpack_from("<I", data, off)[0]


def _sections(data):
    if data[:2] != b"MZ":
        raise PeError("no MZ header")
    pe = _u32(data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise PeError("no PE signature")
    coff = pe + 4
    count = _u16(data, coff + 2)
    symbols_at, symbol_count = _u32(data, coff + 8), _u32(data, coff + 12)
    optional_size = _u16(data, coff + 16)
    optional = coff + 20
    magic = _u16(data, optional)
    directories = optional + {0x10B: 96, 0x20B: 112}.get(magic, -1)
    if directories < optional:
        raise PeError(f"unknown optional header magic {magic:#x}")
    import_rva = _u32(data, directories + 8 * 1)
    resource_rva, resource_size = struct.unpack_from("<II", data, directories + 8 * 2)
    sections = []
    table = optional + optional_size
    for i in range(count):
        entry = table + 40 * i
        raw_name = data[entry:entry + 8].rstrip(b"\0")
        name = raw_name.decode("latin-1")
        if name.startswith("/"):  # a long name, kept in the COFF string table
            strings = symbols_at + 18 * symbol_count
            start = strings + int(name[1:])
            name = data[start:data.index(b"\0", start)].decode("latin-1")
        vsize, vaddr, raw_size, raw_at = struct.unpack_from("<IIII", data, entry + 8)
        sections.append((name, vaddr, max(vsize, raw_size), raw_at))
    return sections, import_rva, resource_rva, symbols_at, symbol_count


def _imports(data, sections, import_rva):
    names = []
    at = _offset(sections, import_rva)
    while True:
        name_rva, first_thunk = struct.unpack_from("<II", data, at + 12)
        if name_rva == 0 and first_thunk == 0:
            return names
        start = _offset(sections, name_rva)
        names.append(data[start:data.index(b"\0", start)].decode("latin-1"))
        at += 20


def _offset(sections, rva):
    for _, vaddr, size, raw_at in sections:
        if vaddr <= rva < vaddr + size:
            return raw_at + rva - vaddr
    raise PeError(f"RVA {rva:#x} lies in no section")


def _version_resource(data, sections, resource_rva):
    base = _offset(sections, resource_rva)

    def entries(directory):
        named, ids = _u16(data, directory + 12), _u16(data, directory + 14)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, directory + 16 + 8 * i)
            yield name, target

    def first_leaf(target):
        while target & 0x80000000:
            children = list(entries(base + (target & 0x7FFFFFFF)))
            if not children:
                return None
            target = children[0][1]
        rva, size = struct.unpack_from("<II", data, base + target)
        start = _offset(sections, rva)
        return data[start:start + size]

    for name, target in entries(base):
        if name == RT_VERSION:
            return first_leaf(target)
    return None


def _block(data, off):
    """One VS_VERSIONINFO-style node: (key, value bytes, value type, children, end)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, off)
    end = off + length
    key_at = off + 6
    key_end = key_at
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_at:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_bytes = value_length * 2 if value_type == 1 else value_length
    value = data[value_at:value_at + value_bytes]
    children = []
    child = (value_at + value_bytes + 3) & ~3
    while child < end:
        node = _block(data, child)
        children.append(node)
        child = (node[4] + 3) & ~3
    return key, value, value_type, children, end


def _four(ms, ls):
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    sections, import_rva, resource_rva, symbols_at, symbol_count = _sections(data)
    result = {
        "file": path,
        "imports": _imports(data, sections, import_rva) if import_rva else [],
        "symbol_table": symbols_at != 0 or symbol_count != 0,
        "debug_sections": sorted(name for name, *_ in sections if name.startswith(".debug")),
        "version": None,
    }
    blob = _version_resource(data, sections, resource_rva) if resource_rva else None
    if blob is None:
        return result
    key, value, _, children, _ = _block(blob, 0)
    if key != "VS_VERSION_INFO" or len(value) < 52 or _u32(value, 0) != FIXED_SIGNATURE:
        raise PeError("malformed VS_VERSIONINFO")
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", value, 8)
    strings = {}
    for child_key, _, _, tables, _ in children:
        if child_key != "StringFileInfo":
            continue
        for table_key, _, _, entries, _ in tables:
            for name, text, _, _, _ in entries:
                strings[name] = text.decode("utf-16-le").rstrip("\0")
            strings.setdefault("_table", table_key)
    result["version"] = {
        "file_version": _four(file_ms, file_ls),
        "product_version": _four(product_ms, product_ls),
        "file_type": _u32(value, 36),
        "strings": strings,
    }
    return result


def main(paths):
    status = 0
    for path in paths:
        try:
            print(json.dumps(read(path), sort_keys=True))
        except (PeError, OSError, struct.error, UnicodeDecodeError) as e:
            print(f"{path}: {e}", file=sys.stderr)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
