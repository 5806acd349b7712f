#!/usr/bin/env python3
"""Writes the fuzz corpus's seed states (seed-*.bin) into tests/fuzz/corpus: the default state,
each way a state can be refused, and the hostile cases the loader is screened against. Inputs a
fuzz run found at fault are added beside them under their own names and never regenerated."""
import os
import struct

MAGIC = 0x21324356
DECL = '<?xml version="1.0" encoding="UTF-8"?> '
PARAMS = [("bypass", "0.0"), ("carbonated", "1.0"), ("fizzAmount", "50.0"),
          ("flavorType", "0.0"), ("outputGain", "0.0"), ("qualityMode", "1.0")]


def frame(text, magic=MAGIC, length=None, terminator=True):
    body = text if isinstance(text, bytes) else text.encode("utf-8")
    n = len(body) if length is None else length
    return struct.pack("<Ii", magic, n) + body + (b"\0" if terminator else b"")


def params(pairs):
    return "".join('<PARAM id="%s" value="%s"/>' % p for p in pairs)


default = DECL + "<Parameters>" + params(PARAMS) + "</Parameters>"
fizz = '<PARAM id="fizzAmount" value="10.0"/>'

seeds = {
    "default": frame(default),
    "eight-bytes": frame(default)[:8],
    "wrong-magic": frame(default, magic=MAGIC + 1),
    "zero-length": frame(default, length=0),
    "negative-length": frame(default, length=-5),
    "length-past-the-data": frame("<Parameters>" + fizz + "</Parameters>", length=100000),
    "malformed-xml": frame('<?xml version="1.0"?> <Parameters><PARAM id="fizzAmount" value="1"'),
    "not-xml": frame("fizzAmount=1"),
    "other-root": frame("<Preset>" + fizz + "</Preset>"),
    "lower-case-root": frame("<parameters>" + fizz + "</parameters>"),
    "missing-and-valueless": frame('<Parameters><PARAM id="fizzAmount" value="12.0"/><PARAM id="outputGain"/></Parameters>'),
    "not-finite": frame('<Parameters><PARAM id="fizzAmount" value="nan"/><PARAM id="outputGain" value="inf"/>'
                        '<PARAM id="carbonated" value="-inf"/><PARAM id="bypass" value="1e400"/></Parameters>'),
    "out-of-range": frame('<Parameters><PARAM id="fizzAmount" value="1000"/><PARAM id="outputGain" value="-1e30"/>'
                          '<PARAM id="flavorType" value="9"/><PARAM id="qualityMode" value="0.7"/></Parameters>'),
    "unknown-duplicate-reordered": frame('<Parameters><Junk a="1"><Deeper b=\'&amp;\'/>text</Junk>'
                                         '<PARAM id="outputGain" value="abc"/><PARAM id="fizzAmount" value="20.0"/>'
                                         '<PARAM id="fizzAmount" value="90.0"/><PARAM id="nope" value="3"/>'
                                         'text<!-- note --><![CDATA[ <PARAM/> ]]></Parameters>'),
    "nested-2000": frame("<Parameters>" + "<a>" * 2000 + "</a>" * 2000 + "</Parameters>"),
    "recursive-entity": frame('<?xml version="1.0"?><!DOCTYPE Parameters [<!ENTITY a "&a;">]>'
                              '<Parameters><PARAM id="fizzAmount" value="&a;"/>&a;</Parameters>'),
    "instruction-among-children": frame("<Parameters>" + fizz + "<?pi x?>text</Parameters>"),
    "reference-swallows-quote": frame('<Parameters><PARAM id="fizzAmount" value="&#1"/>'
                                      '<PARAM id="outputGain" value="5"/></Parameters>'),
    "stray-continuation-byte": frame(("<Parameters>" + fizz).encode() + b'\xbcPARAM id="outputGain" value="5"/></Parameters>'),
    "cut-multibyte-at-end": frame(("<Parameters>" + fizz + "</Parameters>").encode() + b"\xf0\x9f", terminator=False),
    "many-elements": frame("<Parameters>" + "<x/>" * 300 + fizz + "</Parameters>"),
    "hand-edited": frame('<?xml version="1.0" encoding="UTF-8"?>\n<!-- saved by hand -->\n<Parameters>\n'
                         '  <PARAM id=\'fizzAmount\' value = "33.3" />\n  <PARAM id="flavorType" value="1"/>\n</Parameters>\n'),
    "base64-value": frame('<Parameters><PARAM id="fizzAmount" base64:value="AAAA"/></Parameters>'),
    "every-flavour-and-switch": frame("<Parameters>" + params([("flavorType", "4"), ("carbonated", "0"),
                                                              ("qualityMode", "0"), ("fizzAmount", "100"),
                                                              ("outputGain", "12")]) + "</Parameters>"),
}

corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(corpus, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(corpus, "seed-" + name + ".bin"), "wb") as f:
        f.write(data)
