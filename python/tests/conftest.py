"""What the tests of the zarel module share: zarel-render, which the module must agree with, run
in a folder of the test's own, and pictures read back by Pillow, a reader of its own."""

import io
import os
import pathlib
import subprocess

import numpy
import pytest
from PIL import Image


def zarel_render_path():
    path = os.environ.get("ZAREL_RENDER")
    if not path:
        raise RuntimeError("ZAREL_RENDER names no zarel-render to compare with (ctest sets it)")
    return path


class ZarelRender:
    """zarel-render run in one folder."""

    def __init__(self, folder):
        self.folder = pathlib.Path(folder)

    def run(self, *args, env=None):
        return subprocess.run(
            [zarel_render_path(), *map(str, args)], cwd=self.folder, env=env, capture_output=True, text=True
        )

    def written(self, *args):
        """The bytes of the one file a successful run lists."""
        result = self.run(*args)
        assert result.returncode == 0, result.stderr
        names = result.stdout.splitlines()
        assert len(names) == 1, names
        return (self.folder / names[0]).read_bytes()

    def usage_problem(self, *args, env=None):
        """The line naming the problem of a refused command line, without the program's name."""
        result = self.run(*args, env=env)
        assert result.returncode == 2, result.stderr
        first = result.stderr.splitlines()[0]
        assert first.startswith("zarel-render: "), first
        return first[len("zarel-render: "):]

    def picture(self, steps, width, height, construction=True, labels=True, edge_colours=False):
        """The pixels of the BMP zarel-render saves after that many steps."""
        flags = switches(construction, labels, edge_colours)
        return decoded(self.written("--steps", steps, "--size", f"{width}x{height}", *flags))


def switches(construction=True, labels=True, edge_colours=False):
    """zarel-render's options for a figure's display switches."""
    return (
        ([] if construction else ["--no-construction"])
        + ([] if labels else ["--no-labels"])
        + (["--edge-colours"] if edge_colours else [])
    )


def decoded(file_bytes):
    """A picture file's pixels as (height, width, 3) bytes of red, green and blue."""
    with Image.open(io.BytesIO(file_bytes)) as image:
        return numpy.asarray(image.convert("RGB"))


@pytest.fixture
def zarel_render(tmp_path):
    folder = tmp_path / "render"
    folder.mkdir()
    return ZarelRender(folder)
