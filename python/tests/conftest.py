import os
import subprocess
from typing import Iterator

import pytest


def _need(name: str) -> str:
    value = os.environ.get(name)
    if not value:
        pytest.skip("%s is not set (CTest sets it)" % name)
    return value


@pytest.fixture
def demo() -> str:
    return os.path.join(_need("ZORL_DEMO_DIR"), "project")


@pytest.fixture
def device() -> Iterator[str]:
    """A fresh ctrlsim with the demo layout; yields the device it serves."""
    layout = os.path.join(_need("ZORL_DEMO_DIR"), "ctrlsim.layout")
    sim = subprocess.Popen([_need("CTRLSIM_BIN"), "--layout", layout],
                           stdout=subprocess.PIPE, text=True)
    assert sim.stdout is not None
    path = sim.stdout.readline().strip()
    assert path.startswith("/"), path
    yield path
    sim.kill()
    sim.wait()
    sim.stdout.close()
