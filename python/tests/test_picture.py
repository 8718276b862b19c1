"""The figure's pictures are zarel-render's, pixel for pixel and byte for byte."""

import re

import numpy
import pytest

import zarel
from conftest import decoded, switches

SIZES = [(256, 257), (97, 60)]
FLAGS = [(True, True, False), (False, False, False), (True, False, False), (True, True, True), (False, True, True)]
FORMATS = ["bmp", "png", "svg", "pdf"]


@pytest.mark.parametrize("steps", [0, 1, 4, 7, 12])
@pytest.mark.parametrize("width, height", SIZES)
@pytest.mark.parametrize("construction, labels, edge_colours", FLAGS)
def test_picture_is_the_renderers(zarel_render, steps, width, height, construction, labels, edge_colours):
    figure = zarel.Figure(width, height, construction=construction, labels=labels, edge_colours=edge_colours).next(steps)
    picture = figure.picture()
    assert picture.shape == (height, width, 3) and picture.dtype == numpy.uint8
    expected = zarel_render.picture(steps, width, height, construction, labels, edge_colours)
    numpy.testing.assert_array_equal(picture, expected)


@pytest.mark.parametrize("steps, width, height", [(19, 300, 200), (24, 160, 161)])
def test_coloured_picture_of_more_directions_is_the_renderers(zarel_render, steps, width, height):
    figure = zarel.Figure(width, height, edge_colours=True).next(steps)
    numpy.testing.assert_array_equal(figure.picture(), zarel_render.picture(steps, width, height, edge_colours=True))


def test_picture_holds_red_green_and_blue_in_that_order(zarel_render):
    # The square's four edges lie along the pixel rows and columns, so the pixel halfway along
    # each is on its line: in the colour of the coordinate in which its ends' labels differ.
    figure = zarel.Figure(97, 60, construction=False, labels=False, edge_colours=True).next(8)
    graph = figure.to_networkx()
    expected = decoded(zarel_render.written("--steps", 8, "--size", "97x60", "--no-construction", "--no-labels",
                                            "--edge-colours", "--format", "png"))
    picture = figure.picture()
    colours = {}
    for u, v in graph.edges():
        ends = [graph.nodes[u], graph.nodes[v]]
        assert ends[0]["x"] == ends[1]["x"] or ends[0]["y"] == ends[1]["y"]
        x, y = (ends[0]["x"] + ends[1]["x"]) // 2, (ends[0]["y"] + ends[1]["y"]) // 2
        direction = [a != b for a, b in zip(*(end["label"][::-1] for end in ends))].index(True) + 1
        colour = tuple(expected[y, x].tolist())
        assert colours.setdefault(direction, colour) == colour
        assert tuple(picture[y, x].tolist()) == colour
    assert sorted(colours) == [1, 2]
    # A colour whose red is not its blue tells the two apart; neither is the marks' black or the paper's white.
    assert all(colour[0] != colour[2] for colour in colours.values())
    assert len(set(colours.values()) | {(0, 0, 0), (255, 255, 255)}) == 4


def test_edge_colours_set_later_take_effect_at_the_next_picture(zarel_render):
    figure = zarel.Figure(97, 60).next(9)
    assert not figure.edge_colours
    black = figure.picture()
    figure.edge_colours = True
    assert figure.edge_colours
    coloured = figure.picture()
    numpy.testing.assert_array_equal(coloured, zarel_render.picture(9, 97, 60, edge_colours=True))
    assert not numpy.array_equal(coloured, black)
    assert figure.svg() == zarel_render.written("--steps", 9, "--size", "97x60", "--edge-colours", "--format", "svg").decode()
    figure.next(2)
    numpy.testing.assert_array_equal(figure.picture(), zarel_render.picture(11, 97, 60, edge_colours=True))
    figure.edge_colours = False
    numpy.testing.assert_array_equal(figure.picture(), zarel_render.picture(11, 97, 60))


@pytest.mark.parametrize("format", FORMATS)
def test_edge_colours_off_are_the_files_of_a_figure_without_them(format):
    plain = zarel.Figure(97, 60).next(10)
    off = zarel.Figure(97, 60, edge_colours=False).next(10)
    switched = zarel.Figure(97, 60, edge_colours=True).next(10)
    switched.edge_colours = False
    expected = without_creation_time(plain.encode(format))
    assert without_creation_time(off.encode(format)) == expected
    assert without_creation_time(switched.encode(format)) == expected
    assert without_creation_time(zarel.Figure(97, 60, edge_colours=True).next(10).encode(format)) != expected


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
@pytest.mark.parametrize("format", FORMATS)
@pytest.mark.parametrize("edge_colours", [False, True])
def test_encode_and_save_write_the_renderers_file(zarel_render, tmp_path, format, edge_colours):
    figure = zarel.Figure(97, 60, edge_colours=edge_colours).next(6)
    flags = switches(edge_colours=edge_colours)
    expected = without_creation_time(zarel_render.written("--steps", 6, "--size", "97x60", *flags, "--format", format))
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


@pytest.mark.parametrize("edge_colours", [False, True])
def test_inline_png_and_svg(zarel_render, edge_colours):
    figure = zarel.Figure(edge_colours=edge_colours).next(12)
    flags = switches(edge_colours=edge_colours)
    assert figure._repr_png_() == zarel_render.written("--steps", 12, *flags, "--format", "png")
    numpy.testing.assert_array_equal(decoded(figure._repr_png_()), figure.picture())
    svg = figure.svg()
    assert isinstance(svg, str)
    assert svg == zarel_render.written("--steps", 12, *flags, "--format", "svg").decode("utf-8")
