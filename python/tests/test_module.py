"""The module as Python sees it: the construction's state step by step, and figures in threads."""

import threading

import numpy
import pytest

import zarel


def test_version_is_the_renderers(zarel_render):
    assert zarel_render.run("--version").stdout == f"zarel-render {zarel.__version__}\n"


@pytest.mark.parametrize(
    "steps, n, step, vertices, edges",
    [
        (0, 0, "Complete", 1, 0),
        (1, 0, "Scale", 1, 0),
        (2, 0, "Reflect", 2, 0),
        (3, 0, "Connect", 2, 1),
        (4, 1, "Complete", 2, 1),
        (11, 2, "Connect", 8, 12),
        (12, 3, "Complete", 8, 12),
        (42, 10, "Reflect", 2048, 2 * 5120),
    ],
)
def test_state_after_steps(steps, n, step, vertices, edges):
    figure = zarel.Figure()
    assert figure.next(steps) is figure
    assert (figure.steps, figure.n, figure.step, figure.vertex_count, figure.edge_count) == (steps, n, step, vertices, edges)


def test_steps_add_up_and_the_default_is_one():
    figure = zarel.Figure().next(5).next().next(0).next(6)
    assert (figure.steps, figure.n, figure.step) == (12, 3, "Complete")


def test_defaults_and_repr():
    figure = zarel.Figure()
    assert (figure.width, figure.height, figure.construction, figure.labels, figure.edge_colours) == (256, 257, True, True, False)
    assert repr(figure.next(13)) == "<zarel.Figure n=3 step=Scale steps=13 256x257>"
    assert isinstance(figure, zarel.Figure)


def test_figures_in_threads_at_once_are_each_their_own():
    expected = {steps: zarel.Figure(97, 60).next(steps).picture() for steps in (30, 36, 41, 44)}
    results = []

    def build(steps):
        figure = zarel.Figure(97, 60, threads=1 + steps % 3)
        for _ in range(steps):
            figure.next()
        results.append((steps, figure.picture()))

    workers = [threading.Thread(target=build, args=(steps,)) for steps in expected for _ in range(2)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    assert sorted(steps for steps, _ in results) == sorted(2 * list(expected))
    for steps, picture in results:
        numpy.testing.assert_array_equal(picture, expected[steps])
