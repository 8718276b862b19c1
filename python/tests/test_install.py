"""cmake --install puts the package where the system's Python finds it, and it imports from there."""

import os
import pathlib
import subprocess
import sys
import sysconfig

import pytest

BUILD = os.environ.get("ZAREL_BUILD_DIR")
VERSION = f"{sys.version_info.major}.{sys.version_info.minor}"


@pytest.mark.parametrize(
    "prefix, site",
    [
        ("/usr", "lib/python3/dist-packages"),  # as the Debian package has it
        ("/usr/local", f"lib/python{VERSION}/dist-packages"),
        ("/opt/zarel", f"lib/python{VERSION}/dist-packages"),
    ],
)
def test_installed_package_imports(tmp_path, prefix, site):
    assert BUILD, "ZAREL_BUILD_DIR names no build folder (ctest sets it)"
    destdir = tmp_path / "root"
    subprocess.run(
        ["cmake", "--install", BUILD, "--prefix", prefix, "--component", "python", "--strip"],
        check=True, capture_output=True, env=dict(os.environ, DESTDIR=str(destdir)),
    )
    package = destdir / prefix.lstrip("/") / site / "zarel"
    suffix = sysconfig.get_config_var("EXT_SUFFIX")
    assert sorted(p.name for p in package.iterdir()) == ["__init__.py", f"_zarel{suffix}"]
    code = "import zarel; print(zarel.__file__, zarel.Figure().next(12).n)"
    env = {key: value for key, value in os.environ.items() if key != "PYTHONPATH"}
    result = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, capture_output=True, text=True,
                            env=dict(env, PYTHONPATH=str(package.parent)), check=True)
    assert result.stdout == f"{package / '__init__.py'} 3\n"
