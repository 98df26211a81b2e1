#!/usr/bin/env python3
"""Checks the include direction between the project's layers.

Every source and header under a layer folder may include only the layers its rule names
(below); a few single headers are allowed across a line that is otherwise closed. The check
reads quoted and angled includes whose path starts with a layer folder, and relative includes
that resolve to a file of the tree. It prints one line per violation, naming the file, the line,
the included header and the rule, and exits with 1 when there is any.

    scripts/check-includes.py [--root DIR]     check the tree (default: this repository)
    scripts/check-includes.py --self-test      plant violations in a temporary tree and
                                               check that each one is caught
    scripts/check-includes.py --rules          print the rules as a table
"""

import argparse
import os
import re
import sys
import tempfile

# Layer -> the other layers it may include (its own folder is always allowed). None: any.
RULES = {
    "engine": [],
    "sdk": ["engine"],
    "wire": ["engine"],
    "core": ["engine", "sdk"],
    "analytics": ["engine", "sdk", "core"],
    "game": ["engine", "sdk", "core", "analytics"],
    "network": ["engine", "sdk", "wire"],
    "server": ["engine", "wire"],
    "autoplay": ["engine", "sdk", "core", "analytics", "game", "wire", "network"],
    "app": ["engine", "sdk", "wire", "core", "analytics", "game", "network", "server", "autoplay"],
    "tools": ["engine", "game"],
    "tests": None,
    "bench": None,
}

# Single headers a layer may include although their layer is otherwise closed to it.
EXCEPTIONS = {
    # The core reaches analytics only through the provider interface that analytics fills.
    "core": ["analytics/IAnalyticsProvider.h"],
    # The package listens to the lobby's start event and sets the game's sound, music and
    # vibration switches; nothing else of the game is its business.
    "network": [
        "game/screens/LobbyWindow.h",
        "game/services/SoundManager.h",
        "game/services/HapticManager.h",
    ],
}

# What each rule is for, in the messages and the table.
PURPOSE = {
    "engine": "the engine includes nothing above it",
    "sdk": "the SDK stand-ins include only the engine",
    "wire": "the wire records include only the engine",
    "core": "the core includes the engine and the SDKs, and analytics only through its interface header",
    "analytics": "analytics builds on the engine, the SDKs and the core",
    "game": "the game reaches the package only through ports that app/ fills",
    "network": "the package includes the game's lobby event and switches only",
    "server": "the server shares only the wire records with the client",
    "autoplay": "the bot drives the game and the package's pages",
    "app": "the program knows every layer, but not the tests",
    "tools": "the content tools build on the engine and the game",
    "tests": "tests may include anything",
    "bench": "benchmarks may include anything",
}

SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".cpp", ".cc")
SKIP_DIRS = {".git", ".cache", "assets", "config", "docs", "scripts"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def LayerOf(relPath):
    first = relPath.split("/", 1)[0]
    return first if first in RULES else None


def Allowed(layer, header):
    allowed = RULES[layer]
    if allowed is None:
        return True
    target = LayerOf(header)
    if target is None or target == layer:
        return True
    if target in allowed:
        return True
    return header in EXCEPTIONS.get(layer, [])


def RuleText(layer):
    allowed = RULES[layer]
    if allowed is None:
        return "anything"
    parts = [layer + "/"] + [a + "/" for a in allowed] + EXCEPTIONS.get(layer, [])
    return ", ".join(parts)


def Sources(root):
    for top in sorted(os.listdir(root)):
        if top not in RULES or top in SKIP_DIRS:
            continue
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = sorted(d for d in dirnames if d not in SKIP_DIRS and not d.startswith("build"))
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")


def IncludedHeader(root, relFile, quote, path):
    """The included file as a path from the root, or None when it is not the project's."""
    if LayerOf(path) is not None:
        return path
    if quote == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(relFile), path)).replace(os.sep, "/")
        if not beside.startswith("..") and os.path.isfile(os.path.join(root, beside)):
            return beside
    return None


def Check(root):
    problems = []
    for relFile in Sources(root):
        layer = LayerOf(relFile)
        with open(os.path.join(root, relFile), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                header = IncludedHeader(root, relFile, m.group(1), m.group(2))
                if header is None or Allowed(layer, header):
                    continue
                problems.append(
                    f"{relFile}:{number}: {layer}/ may not include {header}: "
                    f"{PURPOSE[layer]} (allowed: {RuleText(layer)})")
    return problems


def PrintRules():
    print("| Layer | May include |")
    print("|---|---|")
    for layer in RULES:
        print(f"| {layer}/ | {RuleText(layer)} |")


def SelfTest():
    # Each planted file with the words its violation message must hold; None: must pass.
    cases = [
        ("engine/Bad.h", '#include "game/X.h"\n', ["engine/Bad.h:1", "engine/ may not include game/X.h"]),
        ("sdk/Bad.h", '#include "core/X.h"\n', ["sdk/Bad.h:1", "sdk/ may not include core/X.h"]),
        ("wire/Bad.cpp", '#include <network/client/X.h>\n', ["wire/Bad.cpp:1", "wire/ may not include network/client/X.h"]),
        ("core/Bad.h", '#include "analytics/QelvAnalytics.h"\n', ["core/Bad.h:1", "core/ may not include analytics/QelvAnalytics.h"]),
        ("core/Good.h", '#include "analytics/IAnalyticsProvider.h"\n', None),
        ("game/Bad.cpp", '// a port\n#include "network/client/X.h"\n', ["game/Bad.cpp:2", "game/ may not include network/client/X.h"]),
        ("game/Relative.cpp", '#include "../network/client/X.h"\n', ["game/Relative.cpp:1", "game/ may not include network/client/X.h"]),
        ("network/Bad.h", '#include "game/level/Voxel.h"\n', ["network/Bad.h:1", "network/ may not include game/level/Voxel.h"]),
        ("network/Good.h", '#include "game/screens/LobbyWindow.h"\n#include "wire/X.h"\n', None),
        ("server/Bad.cpp", '#include "network/client/BaseHTTPService.h"\n', ["server/Bad.cpp:1", "server/ may not include network/client/BaseHTTPService.h"]),
        ("server/Good.cpp", '#include "wire/X.h"\n#include "engine/X.h"\n#include <string>\n', None),
        ("app/Bad.cpp", '#include "tests/support/TempDir.h"\n', ["app/Bad.cpp:1", "app/ may not include tests/support/TempDir.h"]),
        ("tools/Bad.cpp", '#include "analytics/X.h"\n', ["tools/Bad.cpp:1", "tools/ may not include analytics/X.h"]),
        ("tests/engine/Good.cpp", '#include "app/X.h"\n#include "tests/support/TempDir.h"\n', None),
    ]
    failures = []
    with tempfile.TemporaryDirectory() as root:
        for rel, text, _ in cases:
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        os.makedirs(os.path.join(root, "network", "client"), exist_ok=True)
        open(os.path.join(root, "network", "client", "X.h"), "w").close()
        problems = Check(root)
        for rel, _, words in cases:
            mine = [p for p in problems if p.startswith(rel + ":")]
            if words is None:
                if mine:
                    failures.append(f"{rel}: allowed, but reported: {mine}")
            elif not any(all(w in p for w in words) for p in mine):
                failures.append(f"{rel}: not reported as {words}; got {mine}")
        planted = sum(1 for _, _, words in cases if words is not None)
        if len(problems) != planted:
            failures.append(f"{len(problems)} problems for {planted} planted violations: {problems}")
    for f in failures:
        print("self-test: " + f, file=sys.stderr)
    if not failures:
        print(f"self-test: {planted} planted violations caught, {len(cases) - planted} allowed files passed")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("--rules", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return SelfTest()
    if args.rules:
        PrintRules()
        return 0
    problems = Check(args.root)
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"{len(problems)} include(s) break the layer rules", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
