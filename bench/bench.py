#!/usr/bin/env python3
"""Times quorvane-cli against libvips, ImageMagick, GraphicsMagick and gifsicle.

Every tool runs the same task on the same files with the same output size and
quality. Peers run at their best: one single-threaded process per file, as
many at once as there are cores (and ImageMagick and GraphicsMagick also with
their JPEG size hint). Rounds are interleaved so that machine noise spreads
over all tools alike. Prints, per task: median wall time, images per second,
CPU seconds per image, peak memory (largest single process), output bytes,
the speed ratio of quorvane to each peer, and for T1 the PSNR of each tool's
output against a reference (full decode, Lanczos resize).

    bench.py --cli build/cli/quorvane-cli --corpus bench/corpus --out bench/out
"""
import argparse
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import time

CORES = os.cpu_count() or 1


def real_binary(name):
    """The first NAME on PATH that is a program, not a wrapper script: a
    wrapper would add its own start-up time to every file."""
    for folder in os.environ.get("PATH", "").split(os.pathsep):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and os.access(path, os.X_OK):
            with open(path, "rb") as f:
                if f.read(2) != b"#!":
                    return path
    return name


CONVERT = real_binary("convert")
COMPARE = real_binary("compare")


def files_in(folder, limit=None):
    names = sorted(os.listdir(folder))
    paths = [os.path.join(folder, n) for n in names]
    return paths[:limit] if limit else paths


def parallel_per_file(template, env=None):
    """A peer run: one process per file, CORES at once, via xargs."""
    return {"mode": "per-file x%d" % CORES, "template": template, "env": env or {}}


def one_process(argv_for_files, env=None):
    """A run of one process over all files (quorvane-cli with its own pool)."""
    return {"mode": "one process", "argv": argv_for_files, "env": env or {}}


SINGLE = {"VIPS_CONCURRENCY": "1", "MAGICK_THREAD_LIMIT": "1", "OMP_NUM_THREADS": "1"}


def tasks(cli, corpus):
    j4000 = os.path.join(corpus, "jpeg-4000")
    q = lambda *args: one_process(lambda files, out: [cli, "--quiet", "--on-exists", "overwrite",
                                                       "--jobs", str(CORES), "--out", out, *args, "--", *files])

    def photo_fitted_into_jpeg(name, kind, folder):
        """A camera photo of a newer format fitted into a 1600 x 1200 JPEG, against vipsthumbnail."""
        return {"name": name, "what": kind + " 4000x3000 -> fit 1600x1200, JPEG q85",
                "files": files_in(folder),
                "tools": {
                    "quorvane": q("--format", "JPG", "--quality", "85", "--resize", "fit", "--width", "1600", "--height", "1200"),
                    "vips": parallel_per_file("vipsthumbnail {in} --size 1600x1200 -o {out}/'%s.jpg[Q=85]'", SINGLE),
                }}

    return [
        {"name": "T1", "what": "100 JPEG 4000x3000 -> fit 1600x1200, JPEG q85",
         "files": files_in(j4000), "psnr": True,
         "tools": {
             "quorvane": q("--format", "JPG", "--quality", "85", "--resize", "fit", "--width", "1600", "--height", "1200"),
             "vips": parallel_per_file("vipsthumbnail {in} --size 1600x1200 -o {out}/'%s.jpg[Q=85]'", SINGLE),
             "magick": parallel_per_file(shlex.quote(CONVERT) + " {in} -resize 1600x1200 -quality 85 {out}/{stem}.jpg", SINGLE),
             "magick+hint": parallel_per_file(shlex.quote(CONVERT) + " -define jpeg:size=1600x1200 {in} -resize 1600x1200 -quality 85 {out}/{stem}.jpg", SINGLE),
             "gm": parallel_per_file("gm convert {in} -resize 1600x1200 -quality 85 {out}/{stem}.jpg", SINGLE),
             "gm+hint": parallel_per_file("gm convert -size 1600x1200 {in} -resize 1600x1200 -quality 85 {out}/{stem}.jpg", SINGLE),
         }},
        {"name": "T2", "what": "30 JPEG 4000x3000 -> PNG full size",
         "files": files_in(j4000, 30),
         "tools": {
             "quorvane": q("--format", "PNG"),
             "vips": parallel_per_file("vips copy {in} {out}/{stem}.png", SINGLE),
             "magick": parallel_per_file(shlex.quote(CONVERT) + " {in} {out}/{stem}.png", SINGLE),
             "gm": parallel_per_file("gm convert {in} {out}/{stem}.png", SINGLE),
         }},
        {"name": "T3", "what": "20 TIFF 3000x2000 -> JPEG q90",
         "files": files_in(os.path.join(corpus, "tiff-3000")),
         "tools": {
             "quorvane": q("--format", "JPG", "--quality", "90"),
             "vips": parallel_per_file("vips copy {in} {out}/{stem}'.jpg[Q=90]'", SINGLE),
             "magick": parallel_per_file(shlex.quote(CONVERT) + " {in} -quality 90 {out}/{stem}.jpg", SINGLE),
             "gm": parallel_per_file("gm convert {in} -quality 90 {out}/{stem}.jpg", SINGLE),
         }},
        {"name": "T4", "what": "10 animated GIF 40x480x360 -> fit 240x180, animated",
         "files": files_in(os.path.join(corpus, "gif-anim")),
         "tools": {
             "quorvane": q("--resize", "fit", "--width", "240", "--height", "180"),
             "gifsicle": parallel_per_file("gifsicle --resize-fit 240x180 {in} -o {out}/{stem}.gif", SINGLE),
             "magick": parallel_per_file(shlex.quote(CONVERT) + " {in} -coalesce -resize 240x180 {out}/{stem}.gif", SINGLE),
             "vips": parallel_per_file("vipsthumbnail {in}[n=-1] --size 240x180 -o {out}/%s.gif", SINGLE),
         }},
        {"name": "T5", "what": "2000 JPEG 640x480 -> fit 96x72",
         "files": files_in(os.path.join(corpus, "jpeg-640")),
         "tools": {
             "quorvane": q("--format", "JPG", "--quality", "85", "--resize", "fit", "--width", "96", "--height", "72"),
             "vips": parallel_per_file("vipsthumbnail {in} --size 96x72 -o {out}/'%s.jpg[Q=85]'", SINGLE),
             "gm+hint": parallel_per_file("gm convert -size 96x72 {in} -resize 96x72 -quality 85 {out}/{stem}.jpg", SINGLE),
             "magick+hint": parallel_per_file(shlex.quote(CONVERT) + " -define jpeg:size=96x72 {in} -resize 96x72 -quality 85 {out}/{stem}.jpg", SINGLE),
         }},
        photo_fitted_into_jpeg("T7", "HEIC", os.path.join(corpus, "heic-4000")),
        photo_fitted_into_jpeg("T8", "AVIF", os.path.join(corpus, "avif-4000")),
        {"name": "T6", "what": "100 JPEG 4000x3000 -> rotate 90, JPEG q85",
         "files": files_in(j4000),
         "tools": {
             "quorvane": q("--format", "JPG", "--quality", "85", "--rotate", "90"),
             "vips": parallel_per_file("vips rot {in} {out}/{stem}'.jpg[Q=85]' d90", SINGLE),
             "magick": parallel_per_file(shlex.quote(CONVERT) + " {in} -rotate 90 -quality 85 {out}/{stem}.jpg", SINGLE),
             "gm": parallel_per_file("gm convert {in} -rotate 90 -quality 85 {out}/{stem}.jpg", SINGLE),
         }},
    ]


def run_once(tool, files, out):
    """Runs one tool over the files; returns (wall s, cpu s, peak rss KiB)."""
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    env = dict(os.environ, **tool["env"])
    if "argv" in tool:
        argv = tool["argv"](files, out)
        stdin = None
    else:
        # xargs runs the per-file template; {in}, {stem} and {out} are filled per file.
        script = tool["template"].replace("{out}", shlex.quote(out))
        script = script.replace("{in}", '"$1"').replace("{stem}", '"$(basename "${1%.*}")"')
        argv = ["xargs", "-0", "-n", "1", "-P", str(CORES), "sh", "-c", script, "sh"]
        stdin = "\0".join(files).encode()
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE if stdin else subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if stdin:
        proc.stdin.write(stdin)
        proc.stdin.close()
    stderr = proc.stderr.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    if status != 0:
        sys.stderr.write("warning: %s exited with %d: %s\n" % (argv[0], status, stderr[-300:].decode(errors="replace")))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def output_bytes(out):
    return sum(os.path.getsize(os.path.join(out, f)) for f in os.listdir(out))


def psnr(a, b):
    """PSNR in dB of two images, by ImageMagick's compare."""
    r = subprocess.run([COMPARE, "-metric", "PSNR", a, b, "null:"], capture_output=True, text=True)
    m = re.match(r"\s*([0-9.]+|inf)\b", r.stderr)
    if not m:  # e.g. the sizes differ: no figure rather than a wrong one
        sys.stderr.write("warning: no PSNR for %s: %s\n" % (a, r.stderr.strip()[:200]))
        return None
    return float(m.group(1))


def mean_psnr(task, out_dirs, ref_dir, sample):
    files = task["files"][:sample]
    os.makedirs(ref_dir, exist_ok=True)
    result = {}
    for f in files:
        stem = os.path.splitext(os.path.basename(f))[0]
        ref = os.path.join(ref_dir, stem + ".png")
        if not os.path.exists(ref):
            subprocess.run([CONVERT, f, "-filter", "Lanczos", "-resize", "1600x1200", ref], check=True)
    for tool, out in out_dirs.items():
        values = []
        for f in files:
            stem = os.path.splitext(os.path.basename(f))[0]
            produced = [p for p in os.listdir(out) if os.path.splitext(p)[0] == stem]
            value = psnr(os.path.join(out, produced[0]), os.path.join(ref_dir, stem + ".png")) if produced else None
            if value is not None:
                values.append(value)
        result[tool] = statistics.mean(values) if values else float("nan")
    return result


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", required=True)
    ap.add_argument("--corpus", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--tasks", default="T1,T2,T3,T4,T5,T6,T7,T8")
    ap.add_argument("--psnr-sample", type=int, default=10)
    args = ap.parse_args()
    wanted = set(args.tasks.split(","))

    print("Machine: %d cores; %d interleaved rounds; median of the rounds; load average at start %s.\n" % (
        CORES, args.rounds, " ".join("%.1f" % x for x in os.getloadavg())))
    # vipsthumbnail takes a relative output path from each input's folder.
    args.out = os.path.abspath(args.out)
    for task in tasks(os.path.abspath(args.cli), args.corpus):
        if task["name"] not in wanted:
            continue
        n = len(task["files"])
        samples = {t: [] for t in task["tools"]}
        out_dirs = {t: os.path.join(args.out, task["name"], t) for t in task["tools"]}
        names = list(task["tools"])
        for r in range(args.rounds):
            # Each round starts with another tool, so drift in the machine's
            # load favours none of them.
            for tool_name in names[r % len(names):] + names[:r % len(names)]:
                samples[tool_name].append(run_once(task["tools"][tool_name], task["files"], out_dirs[tool_name]))
        print("%s: %s (%d images)" % (task["name"], task["what"], n))
        print("  %-12s %-14s %9s %9s %10s %9s %11s  %s  %s" % ("tool", "mode", "wall s", "img/s", "cpu s/img",
                                                              "peak MiB", "out MiB", "quorvane x", "per core x"))
        rate = {t: n / statistics.median(s[0] for s in v) for t, v in samples.items()}
        cpu_of = {t: statistics.median(x[1] for x in v) for t, v in samples.items()}
        for tool_name, tool in task["tools"].items():
            s = samples[tool_name]
            wall = statistics.median(x[0] for x in s)
            cpu = statistics.median(x[1] for x in s) / n
            peak = max(x[2] for x in s) / 1024
            ratio = rate["quorvane"] / rate[tool_name]
            # Images per CPU second, against quorvane's: the speed per core.
            per_core = cpu_of[tool_name] / cpu_of["quorvane"]
            print("  %-12s %-14s %9.2f %9.1f %10.3f %9.0f %11.1f  %10.2f  %10.2f" % (
                tool_name, tool["mode"], wall, rate[tool_name], cpu, peak,
                output_bytes(out_dirs[tool_name]) / 2**20, ratio, per_core))
        if task.get("psnr"):
            values = mean_psnr(task, out_dirs, os.path.join(args.out, "reference"), args.psnr_sample)
            print("  PSNR vs full-decode Lanczos reference (dB, first %d images): %s" % (
                args.psnr_sample, ", ".join("%s %.2f" % kv for kv in values.items())))
        print()
    print("Load average at the end: %s" % " ".join("%.1f" % x for x in os.getloadavg()))


if __name__ == "__main__":
    main()
