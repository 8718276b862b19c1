"""Zarel: the n-dimensional hypercube drawn one construction step at a time.

    import zarel
    f = zarel.Figure().next(12)    # Scale, Reflect, Connect, Complete, three times: the 3-cube
    f.save("q3.png")               # or f.picture(), f.to_networkx(), f.svg(), f.animate("q3.gif")
    f.edge_colours = True          # each edge in the colour of the coordinate it changes

A Figure shows itself in Jupyter as its PNG picture.
"""

from zarel._zarel import Figure as _CoreFigure, __version__

__all__ = ["Figure", "__version__"]


class Figure(_CoreFigure):
    """The construction at its start, on a picture of width x height pixels.

    construction and labels are the window's two check boxes; threads is how many threads a
    step may use (None: ZAREL_THREADS, or else the CPUs the process may use); edge_colours draws
    every edge in the colour of the coordinate it changes, as zarel-render --edge-colours does, in
    the picture, every file and the animation (off: black, as before). Bad values raise
    ValueError with zarel-render's message; a step that finds no memory raises MemoryError and
    leaves the figure as it was before that step; a file that cannot be written raises OSError
    naming it; Ctrl-C stops a long next() between two steps (KeyboardInterrupt), the steps done
    so far kept.
    """

    def to_networkx(self):
        """The figure as a networkx.Graph, as the graph files hold it.

        Nodes are the vertex indices with their label, angle (radians) and pixel x, y; the graph
        carries n, step, width and height. After a Complete, relabelled by label, it is
        networkx.hypercube_graph(n) with bit strings for nodes.
        """
        import networkx

        n, step, width, height, labels, angles, xs, ys, edges = self._graph()
        graph = networkx.Graph(n=n, step=step, width=width, height=height)
        graph.add_nodes_from(
            (k, {"label": label, "angle": angle, "x": x, "y": y})
            for k, (label, angle, x, y) in enumerate(zip(labels, angles.tolist(), xs.tolist(), ys.tolist()))
        )
        graph.add_edges_from(edges.tolist())
        return graph

    def svg(self):
        """The picture as SVG text: the same figure in exact coordinates, text as text."""
        return self.encode("svg").decode("utf-8")

    def _repr_png_(self):
        return self.encode("png")

    def __repr__(self):
        return (
            f"<zarel.Figure n={self.n} step={self.step} steps={self.steps} "
            f"{self.width}x{self.height}>"
        )
