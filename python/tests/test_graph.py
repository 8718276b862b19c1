"""The figure as a networkx graph: what the graph files hold, and the hypercube it stands for."""

import json

import networkx
import numpy
import pytest

import zarel


def edge_set(graph):
    return {frozenset(edge) for edge in graph.edges()}


def by_label(graph, nodes=None):
    """The subgraph of the nodes (all by default) with each node renamed by its label."""
    part = graph.subgraph(graph.nodes if nodes is None else nodes)
    labels = {k: part.nodes[k]["label"] for k in part.nodes}
    assert len(set(labels.values())) == len(labels), "labels repeat"
    return networkx.relabel_nodes(part, labels)


def hypercube(n):
    """networkx's n-cube with bit strings for nodes. Its 1-cube has numbers for nodes, and its
    0-cube none at all where the cube has one, with the empty label."""
    if n == 0:
        return networkx.empty_graph([""])
    return networkx.relabel_nodes(networkx.hypercube_graph(n), lambda bits: "".join(map(str, numpy.atleast_1d(bits))))


def assert_same_graph(actual, expected):
    assert set(actual.nodes) == set(expected.nodes)
    assert edge_set(actual) == edge_set(expected)


@pytest.mark.parametrize("steps", [0, 1, 2, 3, 4, 5, 6, 7, 10, 13, 16, 21])
def test_graph_is_the_renderers_graph_file(zarel_render, steps):
    graph = zarel.Figure(97, 60).next(steps).to_networkx()
    expected = networkx.node_link_graph(json.loads(zarel_render.written("--steps", steps, "--size", "97x60", "--graph", "q.json")))
    assert not graph.is_directed() and not graph.is_multigraph()
    assert graph.graph == expected.graph
    assert list(graph.nodes(data=True)) == list(expected.nodes(data=True))
    assert edge_set(graph) == edge_set(expected)
    assert graph.number_of_edges() == len(expected.edges) == zarel.Figure().next(steps).edge_count


@pytest.mark.parametrize("n", range(0, 7))
def test_after_complete_it_is_the_hypercube(n):
    figure = zarel.Figure().next(4 * n)
    graph = figure.to_networkx()
    assert graph.graph == {"n": n, "step": "Complete", "width": 256, "height": 257}
    assert_same_graph(by_label(graph), hypercube(n))


@pytest.mark.parametrize("n", range(0, 6))
def test_after_reflect_it_is_two_cubes_and_after_connect_the_next(n):
    figure = zarel.Figure().next(4 * n + 2)
    assert figure.step == "Reflect"
    graph = figure.to_networkx()
    count = 2 ** (n + 1)
    first, second = range(count // 2), range(count // 2, count)
    for k in first:
        assert graph.nodes[k]["label"] == graph.nodes[count - 1 - k]["label"]
    assert_same_graph(by_label(graph, first), hypercube(n))
    assert_same_graph(by_label(graph, second), hypercube(n))
    assert not any((u in first) != (v in first) for u, v in graph.edges())

    graph = figure.next().to_networkx()
    assert figure.step == "Connect"
    for k in graph.nodes:
        graph.nodes[k]["label"] = ("0" if k < count // 2 else "1") + graph.nodes[k]["label"]
    assert_same_graph(by_label(graph), hypercube(n + 1))


@pytest.mark.parametrize("extension", [".graphml", ".dot", ".json", ".GraphML"])
def test_save_graph_writes_the_renderers_file(zarel_render, tmp_path, extension):
    path = tmp_path / f"q{extension}"
    assert zarel.Figure(97, 60).next(9).save_graph(path) == str(path)
    assert path.read_bytes() == zarel_render.written("--steps", 9, "--size", "97x60", "--graph", f"q{extension}")
