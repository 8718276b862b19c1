"""docs/zarel.ipynb runs headless from start to end, and what it shows is the figure's pictures."""

import base64
import pathlib
from xml.etree.ElementTree import canonicalize

import nbclient
import nbformat
import numpy

import zarel
from conftest import decoded

NOTEBOOK = pathlib.Path(__file__).resolve().parents[2] / "docs" / "zarel.ipynb"


def outputs(notebook, kind):
    return [
        output["data"][kind]
        for cell in notebook.cells
        if cell.cell_type == "code"
        for output in cell.outputs
        if kind in output.get("data", {})
    ]


def test_notebook_runs_and_shows_the_pictures(zarel_render, tmp_path, monkeypatch):
    # The kernel imports the module this test imports, and keeps its files in the test's folder,
    # whatever the home folder is.
    monkeypatch.setenv("PYTHONPATH", str(pathlib.Path(zarel.__file__).resolve().parents[1]))
    for setting in ["JUPYTER_RUNTIME_DIR", "JUPYTER_DATA_DIR", "JUPYTER_CONFIG_DIR", "IPYTHONDIR"]:
        monkeypatch.setenv(setting, str(tmp_path / setting.lower()))
    # Its debugger would warn on every start that Python's frozen modules hide their sources.
    monkeypatch.setenv("PYDEVD_DISABLE_FILE_VALIDATION", "1")
    notebook = nbformat.read(NOTEBOOK, as_version=4)
    nbclient.NotebookClient(notebook, timeout=120, kernel_name="python3", resources={"metadata": {"path": str(tmp_path)}}).execute()

    errors = [output for cell in notebook.cells if cell.cell_type == "code" for output in cell.outputs if output.output_type == "error"]
    assert not errors
    pictures = [decoded(base64.b64decode(png)) for png in outputs(notebook, "image/png")]
    expected = [zarel.Figure().next(steps).picture() for steps in (0, 9, 10, 11, 12)]
    expected.append(zarel.Figure(edge_colours=True).next(12).picture())
    assert len(pictures) == len(expected)
    for picture, wanted in zip(pictures, expected):
        numpy.testing.assert_array_equal(picture, wanted)
    # IPython's SVG shows the drawing's svg element written out again by its own XML writer.
    svgs = [canonicalize(svg) for svg in outputs(notebook, "image/svg+xml")]
    assert svgs == [canonicalize(zarel.Figure().next(12).svg())]
    texts = outputs(notebook, "text/plain")
    assert "((257, 256, 3), dtype('uint8'), %d)" % (expected[-2] == 0).all(axis=2).sum() in texts
    assert "([3], 3, True)" in texts
    # The edges' colours as the renderer draws them, written as the notebook writes them.
    coloured = decoded(zarel_render.written("--steps", 12, "--edge-colours", "--format", "png"))
    colours = {tuple(rgb) for rgb in coloured.reshape(-1, 3).tolist()} - {(0, 0, 0), (255, 255, 255)}
    assert len(colours) == 3
    assert repr(sorted("#%02X%02X%02X" % rgb for rgb in colours)) in texts
