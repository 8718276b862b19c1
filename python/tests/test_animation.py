"""The figure's animation is the GIF zarel-render --animate writes for the same construction."""

import pytest

import zarel
from conftest import switches


@pytest.mark.parametrize(
    "steps, width, height, construction, labels, edge_colours, tween, frame_ms",
    [
        (0, 256, 257, True, True, False, 0, 800),
        (6, 97, 60, True, True, False, 0, 800),
        (7, 97, 60, False, True, False, 3, 500),
        (9, 120, 80, True, False, False, 1, 20),
        (12, 97, 60, True, True, True, 0, 800),
        (11, 120, 80, False, True, True, 3, 500),
    ],
)
def test_animation_is_the_renderers(
    zarel_render, tmp_path, steps, width, height, construction, labels, edge_colours, tween, frame_ms
):
    figure = zarel.Figure(width, height, construction=construction, labels=labels, edge_colours=edge_colours).next(steps)
    path = tmp_path / "q.gif"
    assert figure.animate(path, tween=tween, frame_ms=frame_ms) == str(path)
    flags = switches(construction, labels, edge_colours)
    expected = zarel_render.written(
        "--steps", steps, "--size", f"{width}x{height}", *flags, "--animate", "q.gif", "--tween", tween,
        "--frame-ms", frame_ms,
    )
    assert path.read_bytes() == expected
    assert figure.steps == steps


def test_animation_takes_the_switches_as_they_are_now(zarel_render, tmp_path):
    figure = zarel.Figure(97, 60).next(5)
    figure.labels = False
    figure.animate(tmp_path / "q.gif")
    assert (tmp_path / "q.gif").read_bytes() == zarel_render.written(
        "--steps", 5, "--size", "97x60", "--no-labels", "--animate", "q.gif"
    )
    figure.edge_colours = True
    figure.animate(tmp_path / "q.gif", tween=2)
    assert (tmp_path / "q.gif").read_bytes() == zarel_render.written(
        "--steps", 5, "--size", "97x60", "--no-labels", "--edge-colours", "--animate", "q.gif", "--tween", 2
    )
