"""The figure's pictures are zarel-render's, pixel for pixel and byte for byte."""

import re

import numpy
import pytest

import zarel
from conftest import decoded

SIZES = [(256, 257), (97, 60)]
FLAGS = [(True, True), (False, False), (True, False)]


@pytest.mark.parametrize("steps", [0, 1, 4, 7, 12])
@pytest.mark.parametrize("width, height", SIZES)
@pytest.mark.parametrize("construction, labels", FLAGS)
def test_picture_is_the_renderers(zarel_render, steps, width, height, construction, labels):
    figure = zarel.Figure(width, height, construction=construction, labels=labels).next(steps)
    picture = figure.picture()
    assert picture.shape == (height, width, 3) and picture.dtype == numpy.uint8
    expected = zarel_render.picture(steps, width, height, construction, labels)
    numpy.testing.assert_array_equal(picture, expected)


def test_switches_and_resize_redraw_as_the_window_does(zarel_render):
    figure = zarel.Figure().next(7)
    figure.construction = False
    figure.labels = False
    numpy.testing.assert_array_equal(figure.picture(), zarel_render.picture(7, 256, 257, False, False))
    figure.labels = True
    figure.resize(97, 60)
    assert (figure.width, figure.height, figure.construction, figure.labels) == (97, 60, False, True)
    numpy.testing.assert_array_equal(figure.picture(), zarel_render.picture(7, 97, 60, False, True))


def test_picture_is_the_pixels_at_the_time_it_was_taken():
    figure = zarel.Figure().next(4)
    first = figure.picture()
    kept = first.copy()
    first[:] = 0
    figure.next()
    numpy.testing.assert_array_equal(zarel.Figure().next(4).picture(), kept)
    assert not numpy.array_equal(figure.picture(), kept)
    assert figure.picture().any()


def without_creation_time(file_bytes):
    """A PDF carries the time it was made; other files are left as they are."""
    return re.sub(rb"/CreationDate \(D:[0-9Z+\-']*\)", b"/CreationDate ()", file_bytes)


# Each format's bytes against the file zarel-render writes.
@pytest.mark.parametrize("format", ["bmp", "png", "svg", "pdf"])
def test_encode_and_save_write_the_renderers_file(zarel_render, tmp_path, format):
    figure = zarel.Figure(97, 60).next(6)
    expected = without_creation_time(zarel_render.written("--steps", 6, "--size", "97x60", "--format", format))
    assert without_creation_time(figure.encode(format)) == expected
    path = tmp_path / f"q.{format.upper()}"
    assert figure.save(path) == str(path)
    assert without_creation_time(path.read_bytes()) == expected
    named = tmp_path / "q.picture"
    figure.save(named, format=format)
    assert without_creation_time(named.read_bytes()) == expected


def test_save_without_a_path_is_pic(zarel_render, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    figure = zarel.Figure().next(13)
    assert figure.file_name() == "Zarel03S.bmp" and figure.file_name("png") == "Zarel03S.png"
    assert figure.save() == "Zarel03S.bmp"
    assert (tmp_path / "Zarel03S.bmp").read_bytes() == zarel_render.written("--steps", 13)
    assert figure.save(format="png") == "Zarel03S.png"
    assert (tmp_path / "Zarel03S.png").read_bytes() == zarel_render.written("--steps", 13, "--format", "png")


def test_inline_png_and_svg(zarel_render):
    figure = zarel.Figure().next(12)
    numpy.testing.assert_array_equal(decoded(figure._repr_png_()), figure.picture())
    svg = figure.svg()
    assert isinstance(svg, str)
    assert svg == zarel_render.written("--steps", 12, "--format", "svg").decode("utf-8")
