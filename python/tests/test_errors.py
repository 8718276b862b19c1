"""Failures are Python's own exceptions: a bad argument is a ValueError with zarel-render's
message, memory that cannot be had a MemoryError, a file that cannot be written an OSError naming
it, Ctrl-C a KeyboardInterrupt between steps; the figure stays as it was."""

import contextlib
import errno
import os
import resource
import signal
import subprocess
import sys
import textwrap

import numpy
import pytest

import zarel


# Each call beside the command line zarel-render refuses with the same words.
BAD_ARGUMENTS = [
    (lambda: zarel.Figure(width=0), ["--size", "0x257"]),
    (lambda: zarel.Figure(97, -5), ["--size", "97x-5"]),
    (lambda: zarel.Figure(height=2**21), ["--size", "256x2097152"]),
    (lambda: zarel.Figure(width=2**70), ["--size", f"{2**70}x257"]),
    (lambda: zarel.Figure().resize(0, 10), ["--size", "0x10"]),
    (lambda: zarel.Figure().next(-1), ["--steps", "-1"]),
    (lambda: zarel.Figure().next(2**41), ["--steps", str(2**41)]),
    (lambda: zarel.Figure().encode("gif"), ["--format", "gif"]),
    (lambda: zarel.Figure().save("q.png", format="PNG"), ["--format", "PNG"]),
    (lambda: zarel.Figure().file_name("jpg"), ["--format", "jpg"]),
    (lambda: zarel.Figure().animate("q.png"), ["--animate", "q.png"]),
    (lambda: zarel.Figure().animate("q.gif", tween=61), ["--animate", "q.gif", "--tween", "61"]),
    (lambda: zarel.Figure().animate("q.gif", frame_ms=25), ["--animate", "q.gif", "--frame-ms", "25"]),
    (lambda: zarel.Figure().animate("q.gif", frame_ms=10), ["--animate", "q.gif", "--frame-ms", "10"]),
    (lambda: zarel.Figure(70000, 10).animate("q.gif"), ["--animate", "q.gif", "--size", "70000x10"]),
    (lambda: zarel.Figure().save_graph("q.txt"), ["--graph", "q.txt"]),
    (lambda: zarel.Figure(threads=0), ["--threads", "0"]),
    (lambda: zarel.Figure(threads=1025), ["--threads", "1025"]),
]


@pytest.mark.parametrize("call, args", BAD_ARGUMENTS, ids=[" ".join(args) for _, args in BAD_ARGUMENTS])
def test_bad_argument_is_a_value_error_with_the_renderers_message(zarel_render, tmp_path, monkeypatch, call, args):
    work = tmp_path / "work"
    work.mkdir()
    monkeypatch.chdir(work)
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == zarel_render.usage_problem(*args)
    assert not list(work.iterdir())


def test_a_bad_thread_setting_is_refused_as_the_renderer_refuses_it(zarel_render, monkeypatch):
    monkeypatch.setenv("ZAREL_THREADS", "many")
    with pytest.raises(ValueError) as raised:
        zarel.Figure()
    assert str(raised.value) == zarel_render.usage_problem(env=dict(os.environ))
    assert zarel.Figure(threads=2).next(4).n == 1


def test_a_path_without_a_known_extension_needs_a_format(tmp_path):
    with pytest.raises(ValueError, match='^cannot tell the format of "q.jpg" by its extension: give format as one of bmp, png, svg, pdf$'):
        zarel.Figure().save("q.jpg")


@pytest.mark.parametrize("call", [lambda f: f.next(1.5), lambda f: f.next("2"), lambda f: f.resize(10.0, 10)])
def test_what_is_no_integer_is_a_type_error(call):
    f = zarel.Figure()
    with pytest.raises(TypeError):
        call(f)
    assert f.steps == 0


def test_numpy_integers_are_integers():
    assert zarel.Figure(numpy.int64(97), numpy.uint16(60)).next(numpy.int32(5)).steps == 5


@pytest.mark.parametrize(
    "write, error",
    [
        (lambda f, folder: f.save(folder / "missing" / "q.png"), FileNotFoundError),
        (lambda f, folder: f.save(folder / "read-only.png"), PermissionError),
        (lambda f, folder: f.save(folder, format="png"), IsADirectoryError),
        (lambda f, folder: f.animate(folder / "read-only.gif"), PermissionError),
        (lambda f, folder: f.save_graph(folder / "missing" / "q.json"), FileNotFoundError),
    ],
)
def test_a_file_that_cannot_be_written_is_an_os_error_naming_it(tmp_path, write, error):
    for name in ["read-only.png", "read-only.gif"]:
        (tmp_path / name).write_bytes(b"old")
        (tmp_path / name).chmod(0o444)
    f = zarel.Figure().next(3)
    with pytest.raises(error) as raised:
        write(f, tmp_path)
    path = raised.value.filename
    assert str(raised.value.strerror).startswith(f"Cannot create file {path}: ")
    assert path.startswith(str(tmp_path))
    assert (tmp_path / "read-only.png").read_bytes() == b"old"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["read-only.gif", "read-only.png"]
    assert f.steps == 3


def test_a_failed_write_is_an_os_error_and_leaves_the_old_file(tmp_path):
    path = tmp_path / "q.bmp"
    path.write_bytes(b"old")
    soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    # Python ignores SIGXFSZ, so a write past the limit fails instead of ending the process.
    resource.setrlimit(resource.RLIMIT_FSIZE, (1000, hard))
    try:
        with pytest.raises(OSError) as raised:
            zarel.Figure().save(path)
    finally:
        resource.setrlimit(resource.RLIMIT_FSIZE, (soft, hard))
    assert raised.value.errno == errno.EFBIG
    assert raised.value.strerror == f"Stream write error: {path}: File too large"
    assert raised.value.filename == str(path)
    assert path.read_bytes() == b"old"


def test_a_picture_too_large_for_memory_is_a_memory_error():
    with pytest.raises(MemoryError, match="^Out of system resources$"):
        zarel.Figure(1 << 20, 1 << 20)


def test_out_of_memory_in_a_step_is_a_memory_error_and_the_figure_stays():
    # In a process of its own: its address space is limited to a little more than it uses.
    code = textwrap.dedent(
        """
        import resource
        import numpy
        import zarel

        def address_space():
            with open("/proc/self/status") as status:
                for line in status:
                    if line.startswith("VmSize:"):
                        return int(line.split()[1]) * 1024

        figure = zarel.Figure(threads=1).next(40)
        soft, hard = resource.getrlimit(resource.RLIMIT_AS)
        resource.setrlimit(resource.RLIMIT_AS, (address_space() + (48 << 20), hard))
        try:
            figure.next(60)
            print("no MemoryError")
        except MemoryError as error:
            print("MemoryError:", error)
        resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
        steps = figure.steps
        print("stopped in", steps)
        assert 40 < steps < 100
        assert (figure.n, figure.step) == (steps // 4, ["Complete", "Scale", "Reflect", "Connect"][steps % 4])
        fresh = zarel.Figure(threads=1).next(steps)
        assert (figure.vertex_count, figure.edge_count) == (fresh.vertex_count, fresh.edge_count)
        assert numpy.array_equal(figure.picture(), fresh.picture())
        # The step that failed is tried again, as the window's next press of "Next" does.
        assert figure.next().steps == steps + 1
        """
    )
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=dict(os.environ))
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout.startswith("MemoryError: Out of memory\n"), result.stdout


@contextlib.contextmanager
def ctrl_c_when(condition, also=lambda: None):
    """Presses Ctrl-C (sends SIGINT) once the condition holds, looked at every millisecond by a
    timer's signal handler; the interpreter runs the handlers where zarel looks for signals,
    between two steps. also runs in each look."""
    pressed = []

    def look(signum, frame):
        also()
        if not pressed and condition():
            pressed.append(True)
            os.kill(os.getpid(), signal.SIGINT)

    previous = signal.signal(signal.SIGALRM, look), signal.signal(signal.SIGINT, signal.default_int_handler)
    signal.setitimer(signal.ITIMER_REAL, 0.001, 0.001)
    try:
        yield
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous[0])
        signal.signal(signal.SIGINT, previous[1])
    assert pressed


def test_ctrl_c_stops_between_steps_and_the_figure_stays():
    f = zarel.Figure()
    with pytest.raises(KeyboardInterrupt):
        with ctrl_c_when(lambda: f.steps >= 8):
            f.next(72)
    assert 8 <= f.steps < 72
    fresh = zarel.Figure().next(f.steps)
    assert (f.n, f.step, f.vertex_count, f.edge_count) == (fresh.n, fresh.step, fresh.vertex_count, fresh.edge_count)
    numpy.testing.assert_array_equal(f.picture(), fresh.picture())
    assert f.next(72 - f.steps).n == 18


def test_ctrl_c_stops_an_animation_and_the_old_file_stays(tmp_path):
    f = zarel.Figure(97, 60).next(64)
    path = tmp_path / "q.gif"
    path.write_bytes(b"old")

    # The animation is written to an unnamed file in the folder, open until it is complete.
    def writing():
        for fd in os.listdir("/proc/self/fd"):
            try:
                if os.readlink(f"/proc/self/fd/{fd}").startswith(f"{tmp_path}/#"):
                    return True
            except OSError:
                pass
        return False

    with pytest.raises(KeyboardInterrupt):
        with ctrl_c_when(writing):
            f.animate(path, tween=2)
    assert path.read_bytes() == b"old"
    assert [p.name for p in tmp_path.iterdir()] == ["q.gif"]
    assert not writing()
    assert f.steps == 64


def test_a_signal_handler_that_uses_a_figure_in_the_middle_of_a_step_is_refused():
    f = zarel.Figure()
    refused = []

    def use_the_figure():
        if 0 < f.steps < 72 and not refused:
            with pytest.raises(RuntimeError) as raised:
                f.picture()
            refused.append(str(raised.value))

    with pytest.raises(KeyboardInterrupt):
        with ctrl_c_when(lambda: refused, also=use_the_figure):
            f.next(72)
    assert refused == ["a zarel figure is already at work in this thread"]
