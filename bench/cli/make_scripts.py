#!/usr/bin/env python3
"""Writes a snippet of scripts of schema items: make_scripts.py COUNT STEPS [FIRST] > snippet.xml

The scripts are named "Script 00001" onwards, or from FIRST; their steps set variables, test them in an If and comment
on them, in turn.
"""
import sys


def step(number, script):
    kind = number % 4
    if kind == 0:
        return (f'<Step enable="True" id="141" name="Set Variable"><Value><Calculation><![CDATA[$a{number} + {script}'
                f' * 2 & "x"]]></Calculation></Value><Name>$a{number}</Name></Step>')
    if kind == 1:
        return (f'<Step enable="True" id="68" name="If"><Calculation><![CDATA[$a{number - 1} > {number}]]>'
                f'</Calculation></Step>')
    if kind == 2:
        return f'<Step enable="True" id="89" name="# (comment)"><Text>Note {number} of script {script}</Text></Step>'
    return '<Step enable="True" id="70" name="End If"></Step>'


def main():
    count, steps = int(sys.argv[1]), int(sys.argv[2])
    first = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    out = sys.stdout
    out.write('<tfxmlsnippet type="TFObjectList">')
    for script in range(first, first + count):
        out.write(f'<Script includeInMenu="True" runFullAccess="False" id="{script}" name="Script {script:05d}">')
        out.writelines(step(number, script - 1) for number in range(steps))
        out.write('</Script>')
    out.write('</tfxmlsnippet>')


if __name__ == "__main__":
    main()
