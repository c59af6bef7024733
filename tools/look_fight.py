#!/usr/bin/env python3
# Plays a scripted fight in the test arena in a real window (under Xvfb when there is no display)
# and saves screenshots to look at: punches and their sparks, an uppercut that flings a fighter,
# its stand-up, a stick of dynamite lit by a punch that blows the fighters around it away (one
# knocked out, with slow motion since the player lit it), and a knock-out by punches with its
# coin label.
#
#   tools/look_fight.py BUILD_DIR OUT_DIR
#
# The fight runs on a copy of assets/ whose test arena stands the fighters where the script needs
# them and leaves the AI fighters without targets and without stamina (so they take the blows
# without striking back or rolling away), so every run looks the same. Nothing in the source tree
# changes.
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')


def arena(src):
    scene = json.load(open(src))
    for o in scene['objects']:
        if o.get('name') == 'Player':
            o['position'] = [0, 0, 7.2]
        if o.get('name') == 'Characters':
            spots = {'AI Viking': ([0, 0, 8.0], 180, 60), 'AI Robot': ([-0.6, 0, 4.1], 20, 30),
                     'AI Ninja': ([0.7, 0, 3.7], -10, 100)}
            for c in o['children']:
                pos, yaw, hp = spots[c['name']]
                c['position'], c['rotation'] = pos, [0, yaw, 0]
                ov = c.setdefault('overrides', {}).setdefault('', {})
                # Without stamina an AI fighter neither attacks nor dodges: it only takes the blows.
                ov.setdefault('Player', {}).update({'HP': hp, 'Stamina': 0})
                ov['components'] = [{'type': 'NPC'}]
        if o.get('name') == 'Dynamite':
            # A stick of dynamite on a post at fist height behind the player.
            o['children'] = [
                {'name': 'Post', 'position': [0, 0.525, 6.05], 'scale': [0.4, 1.05, 0.4], 'layer': 'Ground',
                 'components': [{'type': 'BoxCollider'}, {'type': 'MeshRenderer', 'Mesh': 'box', 'Material': 'Stone'}]},
                {'template': 'dynamite', 'name': 'Dynamite 1', 'position': [0, 1.26, 6.05], 'rotation': [0, 90, 0]}]
    return scene


# Times in seconds; the camera turns right to watch from the side, so "D" walks towards -z and
# "A" towards +z.
SCRIPT = """
0.2 mouse move 640 360
0.3 mouse move 940 360
0.4 mouse move 1240 360
# two punches on the viking in front
0.6 mouse down 0
0.68 mouse up 0
0.82 screenshot {out}/01_punch.png
1.4 mouse down 0
1.48 mouse up 0
1.64 screenshot {out}/02_punch.png
# a held attack while standing: the uppercut flings it
2.2 mouse down 0
2.75 mouse up 0
3.05 screenshot {out}/03_uppercut.png
3.3 screenshot {out}/04_flying.png
3.6 screenshot {out}/05_flying.png
4.0 screenshot {out}/06_falling.png
4.8 screenshot {out}/07_lying.png
6.4 screenshot {out}/08_standup.png
7.0 screenshot {out}/09_standup.png
# turn round to the dynamite on its post and light it with a punch; the blast catches the player
# too (it lit the charge: two slow-motion runs)
7.6 key down D
{turn_end} key up D
8.3 mouse down 0
8.38 mouse up 0
8.6 screenshot {out}/10_lit.png
9.6 screenshot {out}/11_burning.png
{blast_shots}
{punches}
{ko_shots}
{end} quit
"""


def main():
    build, out = sys.argv[1], os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix='ka_look_')
    try:
        assets = os.path.join(tmp, 'assets')
        shutil.copytree(os.path.join(ROOT, 'assets'), assets)
        json.dump(arena(os.path.join(assets, 'scenes', 'test_arena.json')),
                  open(os.path.join(assets, 'scenes', 'test_arena.json'), 'w'), indent=1)
        turn_end = float(os.environ.get('LOOK_TURN', '7.85'))
        blast = float(os.environ.get('LOOK_BLAST', '11.3'))
        blast_shots = ['%.2f screenshot %s/%02d_blast.png' % (blast + dt, out, 12 + i)
                       for i, dt in enumerate([0, 0.15, 0.35, 0.7, 1.2, 2.0])]
        shots = []
        # Turn back to the viking, which has come for the player meanwhile, and punch it out.
        punches = ['%.2f key down A' % (blast + 4.0), '%.2f key up A' % (blast + 4.2)]
        t = blast + 4.5
        for i in range(4):
            punches += ['%.2f mouse down 0' % t, '%.2f mouse up 0' % (t + 0.08)]
            shots.append('%.2f screenshot %s/%02d_punch_out.png' % (t + 0.25, out, 18 + i))
            t += 0.6
        for i, dt in enumerate([0.3, 0.6, 1.0, 1.6]):
            shots.append('%.2f screenshot %s/%02d_after.png' % (t + dt, out, 22 + i))
        script = SCRIPT.format(out=out, turn_end='%.2f' % turn_end, blast_shots='\n'.join(blast_shots),
                               punches='\n'.join(punches), ko_shots='\n'.join(shots), end='%.2f' % (t + 2.0))
        lines = [l for l in script.strip().splitlines() if l.strip() and not l.startswith('#')]
        lines.sort(key=lambda l: float(l.split()[0]))
        path = os.path.join(tmp, 'fight.txt')
        open(path, 'w').write('\n'.join(lines) + '\n')
        cmd = [os.path.join(build, 'knockabout'), '--scene', 'test_arena', '--assets', assets,
               '--data-dir', os.path.join(tmp, 'data'), '--input-script', path]
        if not os.environ.get('DISPLAY'):
            cmd = ['xvfb-run', '-a', '-s', '-screen 0 1280x720x24'] + cmd
        return subprocess.call(cmd)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
