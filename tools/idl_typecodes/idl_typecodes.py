#!/usr/bin/env python3
"""Writes the type-code constants of the project's IDL modules as C++.

    idl_typecodes.py --output FILE [-I DIR]... [--include HEADER]...
                     --group IDL [IDL...] [--group IDL [IDL...]]...

Each constant is an OBTypeCodeConst holding the lowercase hex of a
little-endian CDR encapsulation of the type's TypeCode: the octet 1, three
octets of padding, then the TypeCode as CDR encodes it. A named type used
inside another is encoded again in full where it is used (no indirections),
and a member or alias whose IDL type is a typedef carries that typedef's alias
TypeCode, so the layering of typedefs is kept.

Every named type (typedef, struct, exception, enum, interface) declared in a
group's files gets a constant, in declaration order; after them come the
group's unnamed sequence types: one for each typedef of a sequence whose
elements are neither octets nor strings. A group is what one compilation of
the IDL compiler would cover. Types of files a group's files include are
known for reference but get no constant there.

C++ names: the scope path joined by "_", then "__tc_" and the type's name
("ASFTypes_Chunking__tc_BinaryData"); for an unnamed sequence the typedef's
enclosing scope, "__tc_seq_" and the element's name ("ci__tc_seq_AuthObjIds").

The IDL read is the subset the project's files use: modules, typedefs,
structs, exceptions, enums, interfaces (operations are skipped), the basic
types, string, sequence, any and Object, "#include" and "#pragma prefix".
<orb.idl> is not read: the CORBA types it would declare (TypeCode, OctetSeq)
are known here.
"""

import argparse
import os
import re
import sys

# TypeCode kinds (the CDR values of TCKind).
TK_NULL, TK_VOID, TK_SHORT, TK_LONG, TK_USHORT, TK_ULONG = 0, 1, 2, 3, 4, 5
TK_FLOAT, TK_DOUBLE, TK_BOOLEAN, TK_CHAR, TK_OCTET, TK_ANY = 6, 7, 8, 9, 10, 11
TK_TYPECODE, TK_OBJREF, TK_STRUCT, TK_ENUM, TK_STRING = 12, 14, 15, 17, 18
TK_SEQUENCE, TK_ALIAS, TK_EXCEPT, TK_LONGLONG, TK_ULONGLONG = 19, 21, 22, 23, 24

BASIC_KINDS = {
    "short": TK_SHORT, "long": TK_LONG, "unsigned short": TK_USHORT, "unsigned long": TK_ULONG,
    "long long": TK_LONGLONG, "unsigned long long": TK_ULONGLONG, "float": TK_FLOAT,
    "double": TK_DOUBLE, "boolean": TK_BOOLEAN, "char": TK_CHAR, "octet": TK_OCTET, "any": TK_ANY,
}


class IdlError(Exception):
    pass


# ---------------------------------------------------------------------------
# Types


class Basic:
    def __init__(self, kind, name):
        self.kind = kind
        self.name = name


class StringType:
    kind = TK_STRING

    def __init__(self, bound=0):
        self.bound = bound


class SequenceType:
    kind = TK_SEQUENCE

    def __init__(self, element, bound=0):
        self.element = element
        self.bound = bound


class Declared:
    """A named type: its scoped name (a list), repository id and kind."""

    def __init__(self, kind, scope, name, rep_id, source):
        self.kind = kind
        self.scope = scope
        self.name = name
        self.rep_id = rep_id
        self.source = source
        self.content = None  # alias
        self.members = []  # struct, exception: (name, type); enum: labels

    def scoped(self):
        return "::".join(self.scope + [self.name])


OBJECT = Declared(TK_OBJREF, [], "Object", "IDL:omg.org/CORBA/Object:1.0", None)


def unaliased(t):
    while isinstance(t, Declared) and t.kind == TK_ALIAS:
        t = t.content
    return t


# ---------------------------------------------------------------------------
# CDR of type codes


class CdrWriter:
    """Little-endian CDR; alignment counts from the writer's first byte."""

    def __init__(self):
        self.data = bytearray()

    @staticmethod
    def encapsulation():
        w = CdrWriter()
        w.data.append(1)  # byte order: little-endian
        return w

    def align(self, n):
        while len(self.data) % n:
            self.data.append(0)

    def ulong(self, value):
        self.align(4)
        self.data += value.to_bytes(4, "little")

    def string(self, text):
        raw = text.encode("ascii")
        self.ulong(len(raw) + 1)
        self.data += raw + b"\0"

    def embed(self, inner):
        self.ulong(len(inner.data))
        self.data += inner.data


def write_typecode(w, t):
    if isinstance(t, Basic):
        w.ulong(t.kind)
    elif isinstance(t, StringType):
        w.ulong(TK_STRING)
        w.ulong(t.bound)
    elif isinstance(t, SequenceType):
        w.ulong(TK_SEQUENCE)
        e = CdrWriter.encapsulation()
        write_typecode(e, t.element)
        e.ulong(t.bound)
        w.embed(e)
    elif isinstance(t, Declared):
        w.ulong(t.kind)
        e = CdrWriter.encapsulation()
        e.string(t.rep_id)
        e.string(t.name)
        if t.kind == TK_ALIAS:
            write_typecode(e, t.content)
        elif t.kind in (TK_STRUCT, TK_EXCEPT):
            e.ulong(len(t.members))
            for name, member_type in t.members:
                e.string(name)
                write_typecode(e, member_type)
        elif t.kind == TK_ENUM:
            e.ulong(len(t.members))
            for label in t.members:
                e.string(label)
        elif t.kind != TK_OBJREF:
            raise IdlError("no type code for %s" % t.scoped())
        w.embed(e)
    else:
        raise IdlError("no type code for %r" % (t,))


def typecode_hex(t):
    w = CdrWriter.encapsulation()
    write_typecode(w, t)
    return w.data.hex()


# ---------------------------------------------------------------------------
# Reading IDL

TOKEN = re.compile(r'\s*(?:(::)|([A-Za-z_][A-Za-z0-9_]*)|(\d+)|("(?:[^"\\]|\\.)*")|(.))', re.S)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


class Scope:
    def __init__(self, parent, name):
        self.parent = parent
        self.name = name
        self.names = {}

    def path(self):
        return (self.parent.path() + [self.name]) if self.parent else []


class Reader:
    def __init__(self, include_dirs):
        self.include_dirs = include_dirs
        self.root = Scope(None, None)
        self.declared = []  # every Declared, in declaration order
        self.files_read = set()
        corba = Scope(self.root, "CORBA")
        self.root.names["CORBA"] = corba
        corba.names["TypeCode"] = Basic(TK_TYPECODE, "TypeCode")
        octet_seq = Declared(TK_ALIAS, ["CORBA"], "OctetSeq", "IDL:omg.org/CORBA/OctetSeq:1.0", None)
        octet_seq.content = SequenceType(Basic(TK_OCTET, "octet"))
        corba.names["OctetSeq"] = octet_seq

    def find(self, name, including):
        if name == "orb.idl":
            return None  # known here
        for d in [os.path.dirname(including)] + self.include_dirs:
            path = os.path.join(d, name)
            if os.path.isfile(path):
                return os.path.realpath(path)
        raise IdlError("%s: cannot find %s" % (including, name))

    def read_file(self, path):
        path = os.path.realpath(path)
        if path in self.files_read:
            return
        self.files_read.add(path)
        with open(path, encoding="utf-8") as f:
            text = strip_comments(f.read())
        tokens = []
        for line in text.split("\n"):
            stripped = line.strip()
            if stripped.startswith("#"):
                tokens.append(("#", stripped[1:].strip()))
                continue
            pos = 0
            while pos < len(line):
                m = TOKEN.match(line, pos)
                if not m or m.end() == pos:
                    break
                pos = m.end()
                if m.group(1):
                    tokens.append(("::", "::"))
                elif m.group(2):
                    tokens.append(("id", m.group(2)))
                elif m.group(3):
                    tokens.append(("num", int(m.group(3))))
                elif m.group(4):
                    tokens.append(("str", m.group(4)[1:-1]))
                elif m.group(5) and not m.group(5).isspace():
                    tokens.append(("p", m.group(5)))
        FileParser(self, path, tokens).parse()


class FileParser:
    def __init__(self, reader, path, tokens):
        self.reader = reader
        self.path = path
        self.tokens = tokens
        self.i = 0
        self.prefix = ""  # "#pragma prefix" holds for the rest of its own file
        self.scope = reader.root

    # -- tokens
    def peek(self):
        while self.i < len(self.tokens) and self.tokens[self.i][0] == "#":
            self.directive(self.tokens[self.i][1])
            self.i += 1
        return self.tokens[self.i] if self.i < len(self.tokens) else (None, None)

    def next(self):
        t = self.peek()
        if t[0] is None:
            raise IdlError("%s: unexpected end of file" % self.path)
        self.i += 1
        return t

    def expect(self, value):
        t = self.next()
        if t[1] != value:
            raise IdlError("%s: expected %r, found %r" % (self.path, value, t[1]))

    def identifier(self):
        t = self.next()
        if t[0] != "id":
            raise IdlError("%s: expected a name, found %r" % (self.path, t[1]))
        return t[1]

    def accept(self, value):
        if self.peek()[1] == value:
            self.i += 1
            return True
        return False

    def directive(self, text):
        m = re.match(r'include\s*[<"]([^>"]+)[>"]', text)
        if m:
            included = self.reader.find(m.group(1), self.path)
            if included:
                self.reader.read_file(included)
            return
        m = re.match(r'pragma\s+prefix\s+"([^"]*)"', text)
        if m:
            self.prefix = m.group(1)
        # include guards and other directives change nothing here

    # -- declarations
    def parse(self):
        while self.peek()[0] is not None:
            self.definition()

    def rep_id(self, name):
        parts = self.scope.path() + [name]
        return "IDL:%s%s:1.0" % (self.prefix + "/" if self.prefix else "", "/".join(parts))

    def declare(self, kind, name):
        d = Declared(kind, self.scope.path(), name, self.rep_id(name), self.path)
        if name in self.scope.names:
            raise IdlError("%s: %s declared twice" % (self.path, name))
        self.scope.names[name] = d
        self.reader.declared.append(d)
        return d

    def definition(self, in_interface=False):
        word = self.peek()[1]
        if word == "module" and not in_interface:
            self.next()
            name = self.identifier()
            inner = self.scope.names.get(name) or Scope(self.scope, name)
            self.scope.names[name] = inner
            self.expect("{")
            outer, self.scope = self.scope, inner
            while not self.accept("}"):
                self.definition()
            self.scope = outer
            self.expect(";")
        elif word == "typedef":
            self.next()
            content = self.type_spec()
            d = self.declare(TK_ALIAS, self.identifier())
            d.content = content
            self.expect(";")
        elif word in ("struct", "exception"):
            self.next()
            d = self.declare(TK_STRUCT if word == "struct" else TK_EXCEPT, self.identifier())
            self.expect("{")
            while not self.accept("}"):
                member_type = self.type_spec()
                d.members.append((self.identifier(), member_type))
                self.expect(";")
            self.expect(";")
        elif word == "enum":
            self.next()
            d = self.declare(TK_ENUM, self.identifier())
            self.expect("{")
            d.members.append(self.identifier())
            while self.accept(","):
                d.members.append(self.identifier())
            self.expect("}")
            self.expect(";")
        elif word == "interface" and not in_interface:
            self.interface()
        elif in_interface:
            self.skip_operation()
        else:
            raise IdlError("%s: cannot read %r here" % (self.path, word))

    def interface(self):
        self.expect("interface")
        d = self.declare(TK_OBJREF, self.identifier())
        if self.accept(";"):
            return  # a forward declaration
        if self.accept(":"):
            self.scoped_name()
            while self.accept(","):
                self.scoped_name()
        self.expect("{")
        inner = Scope(self.scope, d.name)
        self.scope.names[d.name + "#scope"] = inner
        outer, self.scope = self.scope, inner
        while not self.accept("}"):
            self.definition(in_interface=True)
        self.scope = outer
        self.expect(";")

    def skip_operation(self):
        depth = 0
        while True:
            t = self.next()[1]
            if t == "(":
                depth += 1
            elif t == ")":
                depth -= 1
            elif t == ";" and depth == 0:
                return

    # -- types
    def type_spec(self):
        word = self.peek()[1]
        if word == "sequence":
            self.next()
            self.expect("<")
            element = self.type_spec()
            bound = self.next()[1] if self.accept(",") else 0
            self.expect(">")
            return SequenceType(element, bound)
        if word == "string":
            self.next()
            bound = 0
            if self.accept("<"):
                bound = self.next()[1]
                self.expect(">")
            return StringType(bound)
        if word == "Object":
            self.next()
            return OBJECT
        if word == "unsigned":
            self.next()
            rest = self.identifier()
            if rest == "long" and self.accept("long"):
                rest = "long long"
            return Basic(BASIC_KINDS["unsigned " + rest], "unsigned " + rest)
        if word == "long":
            self.next()
            if self.accept("long"):
                return Basic(TK_LONGLONG, "long long")
            return Basic(TK_LONG, "long")
        if word in BASIC_KINDS:
            self.next()
            return Basic(BASIC_KINDS[word], word)
        return self.resolve(self.scoped_name())

    def scoped_name(self):
        parts = []
        absolute = self.accept("::")
        parts.append(self.identifier())
        while self.accept("::"):
            parts.append(self.identifier())
        return (absolute, parts)

    def resolve(self, name):
        absolute, parts = name
        scope = self.reader.root if absolute else self.scope
        while scope is not None:
            found = self.lookup(scope, parts)
            if found is not None:
                return found
            scope = None if absolute else scope.parent
        raise IdlError("%s: unknown type %s" % (self.path, "::".join(parts)))

    @staticmethod
    def lookup(scope, parts):
        for i, part in enumerate(parts):
            if i + 1 < len(parts):
                scope = scope.names.get(part + "#scope") or scope.names.get(part)
                if not isinstance(scope, Scope):
                    return None
            else:
                found = scope.names.get(part)
                return found if not isinstance(found, Scope) else None
        return None


# ---------------------------------------------------------------------------
# The constants


def element_name(t):
    if isinstance(t, Declared):
        return t.name
    if isinstance(t, Basic):
        return t.name.replace(" ", "_")
    raise IdlError("an unnamed sequence of an unnamed type has no constant name")


def constants_of_group(reader, files):
    paths = {os.path.realpath(f) for f in files}
    named = [d for d in reader.declared if d.source in paths]
    constants = []
    for d in named:
        constants.append(("_".join(d.scope) + "__tc_" + d.name, d.scoped(), d))
    for d in named:
        if d.kind == TK_ALIAS and isinstance(d.content, SequenceType):
            element = d.content.element
            if unaliased(element).kind in (TK_OCTET, TK_STRING):
                continue
            label = element.scoped() if isinstance(element, Declared) else element_name(element)
            constants.append(("_".join(d.scope) + "__tc_seq_" + element_name(element), "sequence<%s>" % label,
                              d.content))
    return constants


def cpp_literal(hex_text, indent):
    width = 100
    chunks = [hex_text[i:i + width] for i in range(0, len(hex_text), width)]
    return ("\n" + " " * indent).join('"%s"' % c for c in chunks)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--output", required=True)
    parser.add_argument("-I", dest="include_dirs", action="append", default=[])
    parser.add_argument("--include", action="append", default=[], help="a header the output includes")
    parser.add_argument("--group", action="append", nargs="+", required=True)
    args = parser.parse_args(argv)

    reader = Reader(args.include_dirs)
    try:
        for group in args.group:
            for path in group:
                reader.read_file(path)
        groups = [constants_of_group(reader, group) for group in args.group]
    except IdlError as error:
        print("idl_typecodes: %s" % error, file=sys.stderr)
        return 1

    lines = [
        "// The type-code constants of the IDL modules, written at build time by",
        "// tools/idl_typecodes/idl_typecodes.py from the project's IDL files. Do not edit.",
        "",
    ]
    lines += ['#include "%s"' % h for h in args.include]
    lines.append("")
    total = 0
    for group in groups:
        for cpp_name, label, t in group:
            lines.append("// %s" % label)
            lines.append("extern const OBTypeCodeConst %s(" % cpp_name)
            lines.append("    %s);" % cpp_literal(typecode_hex(t), 4))
            total += 1
    lines.append("")
    lines.append("// %d constants." % total)
    text = "\n".join(lines) + "\n"

    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
