import json
import math
import os
import pty
import shutil
import subprocess

import pytest

import zorl


def test_reads_and_writes_typed_values(device: str, demo: str) -> None:
    with zorl.connect(port=device, project=demo) as c:
        assert c.info() == {"port": device, "baud": 115200, "plug_code": "2A51", "on": False}
        assert c.read("n_soll") == 16384 and isinstance(c.read("n_soll"), int)
        assert c.read("n_max", rep="N") == pytest.approx(2850.037)
        assert c.read("n_max", rep="N", norm=1.5) == pytest.approx(1.425018)
        assert c.read("PWMCON", rep="$") == "8001"
        assert c.read("statuswort", rep="#") == "0000.0000.0011.0001"
        assert c.read("drehmoment_nm", rep="G") == 12.5
        assert c.write("n_soll", 1500.5, rep="N") == pytest.approx(1500.458)
        assert c.read("0x0400") == 16389
        assert c.write("drehmoment_nm", -2.25, rep="G") == -2.25
        c.on()
        assert c.info()["on"] is True
        c.off()
        assert c.info()["on"] is False


def test_errors_carry_the_message_and_exit_code(device: str, demo: str) -> None:
    with zorl.connect(port=device, project=demo) as c:
        with pytest.raises(zorl.ZorlError) as e:
            c.read("nope")
        assert (e.value.message, e.value.code) == ("zorl: unknown variable nope", 2)
        with pytest.raises(zorl.ZorlError) as e:
            c.write("n_soll", 40000)
        assert e.value.code == 2 and "out of range" in e.value.message
        assert c.read("n_soll") == 16384  # nothing was written, and the port is still open

    with zorl.connect(port="/dev/nonexistent") as c:
        with pytest.raises(zorl.ZorlError) as e:
            c.info()
        assert (e.value.message, e.value.code) == (
            "zorl: /dev/nonexistent: the port cannot be opened", 1)

    master, slave = pty.openpty()
    try:
        with zorl.connect(port=os.ttyname(slave)) as c:
            with pytest.raises(zorl.ZorlError) as e:
                c.read("0x400")
            assert e.value.code == 1 and "does not answer" in e.value.message
    finally:
        os.close(slave)
        os.close(master)


def test_typed_values_keep_their_meaning(device: str, demo: str) -> None:
    with zorl.connect(port=device, project=demo) as c:
        # An int for "$" or "#" is the word's value, not its digits.
        assert c.write("0x0440", 255, rep="$") == "00FF"
        assert c.read("0x0440") == 255
        assert c.write("0x0442", 5, rep="#") == "0000.0000.0000.0101"
        with pytest.raises(zorl.ZorlError) as e:
            c.write("0x0440", "2", rep="#")
        assert e.value.code == 2
        assert c.read("0x0440") == 255
        assert c.write("0x0440", -32768) == -32768
        # Floats beyond numbers: the low half at the address, the high half after it.
        for high, expected in ((0x7F80, math.inf), (0xFF80, -math.inf)):
            c.write("0x0600", 0, rep="$")
            c.write("0x0602", high, rep="$")
            assert c.read("0x0600", rep="G") == expected
        c.write("0x0602", 0x7FC0, rep="$")
        assert math.isnan(c.read("0x0600", rep="G"))


def test_the_tool_s_own_message_comes_through(tmp_path) -> None:
    missing = str(tmp_path / "nowhere" / "zorl")
    for call in (lambda: zorl.connect(binary=missing),
                 lambda: zorl.measure(tmp_path / "x.gda", binary=missing)):
        with pytest.raises(zorl.ZorlError) as e:
            call()
        assert e.value.code == 2 and missing in e.value.message
    with pytest.raises(zorl.ZorlError) as e:
        zorl.connect(project=tmp_path / "none")
    assert (e.value.message, e.value.code) == (
        "zorl: %s: no such project folder" % (tmp_path / "none"), 2)


def test_binary_comes_from_the_argument_then_the_environment(monkeypatch: pytest.MonkeyPatch,
                                                               device: str) -> None:
    binary = os.environ["ZORL_BIN"]
    monkeypatch.delenv("ZORL_BIN")
    monkeypatch.setenv("PATH", "/nonexistent")
    with pytest.raises(zorl.ZorlError):
        zorl.connect(port=device)
    with zorl.connect(port=device, binary=binary) as c:
        assert c.info()["plug_code"] == "2A51"


def test_records_a_step_and_measures_its_overshoot(device: str, demo: str, tmp_path) -> None:
    with zorl.connect(port=device, project=demo) as c:
        rec = c.record(["n_soll", "n_ist", "iq_ist"], trigger="n_soll", timebase=2)
    assert rec.names == ["n_soll", "n_ist", "iq_ist", "n_soll"]
    assert rec.addresses == ["0400", "0402", "041A", "0400"]
    assert rec.letters == ["D"] * 4 and rec.factors == [32768.0] * 4
    assert rec.times[:3] == [0.0, 2.0, 4.0] and len(rec.times) == 200
    assert rec.raw[0] == [16384.0] * 200 and rec.values[0] == [16384.0] * 200

    figures = zorl.measure(rec, channel=2)
    assert set(figures) >= {"dt", "inv_dt", "dy", "min", "max", "mean", "rms", "p2p", "y0",
                            "yf", "rise_time", "overshoot_pct", "peak_time", "settling_time"}
    assert figures["dt"] == 398
    assert figures["min"] == min(rec.values[1]) and figures["max"] == max(rec.values[1])

    # Saved and loaded again: the same data; line 1 names the new file.
    rec.save(tmp_path / "step.gda")
    again = zorl.load_gda(tmp_path / "step.gda")
    assert again.raw == rec.raw and again.names == rec.names
    first = (tmp_path / "step.gda").read_bytes().split(b"\r\n")[0]
    assert first == str(tmp_path / "step.gda").encode()
    rec.save(tmp_path / "step.csv")
    lines = (tmp_path / "step.csv").read_text().splitlines()
    assert lines[0] == "time,n_soll,n_ist,iq_ist" and lines[2].startswith("2,16384,")

    within = zorl.measure(tmp_path / "step.gda", channel=1, rep="N", norm=3000, start=10, end=21)
    assert (within["from"], within["to"]) == (10, 20)
    assert within["mean"] == pytest.approx(1500)
    assert within["overshoot_pct"] is None


def test_a_damaged_file_is_a_usage_error(tmp_path) -> None:
    bad = tmp_path / "bad.gda"
    bad.write_bytes(b"x\r\nSteckercode = 2A51h\r\nZeitbasis = many\r\n")
    with pytest.raises(zorl.ZorlError) as e:
        zorl.load_gda(bad)
    assert e.value.code == 2 and "line 3" in e.value.message
    with pytest.raises(zorl.ZorlError):
        zorl.measure(bad)


def test_spectrum_and_fit_are_those_of_the_command_line(device: str, demo: str, tmp_path) -> None:
    with zorl.connect(port=device, project=demo) as c:
        rec = c.record(["n_soll", "n_ist", "iq_ist"], trigger="n_soll", timebase=2)
    rec.save(tmp_path / "rec.gda")
    file = str(tmp_path / "rec.gda")

    def cli(*args: str):
        out = subprocess.run([os.environ["ZORL_BIN"], "--json", "measure", file, *args],
                             check=True, capture_output=True, text=True).stdout
        return json.loads(out)

    spectrum = zorl.spectrum(rec, sample_period_us=1000, start=10)
    assert spectrum == cli("--spectrum", "--sample-period-us", "1000", "--from", "10")
    assert spectrum["hertz"] is True and spectrum["from"] == 10
    assert [c["name"] for c in spectrum["channels"]] == ["n_soll", "n_ist", "iq_ist"]
    assert set(spectrum["channels"][0]) == {"channel", "name", "peak_frequency", "peak_amplitude"}

    fitted = zorl.fit(file, channel=2)
    assert fitted == cli("--fit", "--channel", "2")
    assert set(fitted) >= {"model", "K", "T", "L", "wn", "zeta", "nrmse_pct"}


def test_attaches_to_a_monitor_that_serves_the_port(device: str, demo: str, tmp_path,
                                                    monkeypatch: pytest.MonkeyPatch) -> None:
    runtime = tmp_path / "run"
    runtime.mkdir(mode=0o700)
    monkeypatch.setenv("XDG_RUNTIME_DIR", str(runtime))
    with zorl.connect(port=device, project=demo) as c:
        assert not c.attached
        direct = [c.read("n_max", rep="N"), c.read("statuswort", rep="#"),
                  c.write("0x0440", 1500.5, rep="N", norm=3000), c.info()["plug_code"]]

    fixture = os.environ.get("SERVE_FIXTURE_BIN")
    if not fixture:
        pytest.skip("SERVE_FIXTURE_BIN is not set (CTest sets it)")
    monitor = subprocess.Popen([fixture, device, demo], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, text=True)
    try:
        assert monitor.stdout is not None and monitor.stdout.readline().startswith(str(runtime))
        with zorl.connect(port=device, project=demo) as c:
            assert c.attached
            assert [c.read("n_max", rep="N"), c.read("statuswort", rep="#"),
                    c.write("0x0440", 1500.5, rep="N", norm=3000),
                    c.info()["plug_code"]] == direct
            with pytest.raises(zorl.ZorlError) as e:
                c.read("nope")
            assert (e.value.message, e.value.code) == ("zorl: unknown variable nope", 2)
            rec = c.record(["n_soll"], trigger="n_soll")
            assert rec.raw[0] == [16384.0] * 200
        # direct=True opens the port itself: held, it says by whom.
        with zorl.connect(port=device, project=demo, direct=True) as c:
            assert not c.attached
            with pytest.raises(zorl.ZorlError) as e:
                c.info()
            assert e.value.code == 1 and "is in use by zorl_serve_fixt" in e.value.message
    finally:
        assert monitor.stdin is not None
        monitor.stdin.close()
        monitor.wait(timeout=10)
        monitor.stdout.close()


@pytest.fixture
def units_project(demo: str, tmp_path) -> str:
    """The demo project with a units.txt."""
    folder = tmp_path / "project"
    shutil.copytree(demo, folder)
    (folder / "units.txt").write_bytes(
        b"@sample_period_us=1000\r\nn_soll=N;3000;rpm\r\nn_max=N;3000;rpm\r\n")
    return str(folder)


def test_values_come_in_the_project_s_units(device: str, units_project: str) -> None:
    with zorl.connect(port=device, project=units_project) as c:
        assert c.read("n_soll") == 1500.0 and isinstance(c.read("n_soll"), float)
        assert c.read("n_soll", raw=True) == 16384 and c.read("n_soll", rep="U") == 16384
        assert c.read("0x0400") == 16384  # an address has no entry: D as before
        assert c.write("n_soll", 1800) == pytest.approx(1800.018)
        assert c.read("n_soll", raw=True) == 19661
        with pytest.raises(zorl.ZorlError) as e:
            c.write("n_soll", 3500)
        assert (e.value.message, e.value.code) == (
            "zorl: 3500 rpm is out of range for n_soll (-3000 .. 2999.9 rpm); nothing written", 2)
        assert c.read("n_soll", raw=True) == 19661

        rec = c.record(["n_soll", "n_max", "0x0402"], trigger="n_soll", timebase=2)
    assert rec.units == ["rpm", "rpm", "", "rpm"]
    assert rec.letters == ["N", "N", "D", "D"] and rec.factors[:2] == [3000.0, 3000.0]
    assert rec.values[0][0] == pytest.approx(1800.018)
    assert rec.sample_period_us == 1000
    assert rec.time_s is not None and rec.time_s[:3] == pytest.approx([0.0, 0.002, 0.004])
    figures = zorl.measure(rec, channel=1)
    assert figures["max"] == pytest.approx(1800.018)
    assert figures["dt_s"] == pytest.approx(0.398)

    # A step takes its value in units too and records them.
    with zorl.connect(port=device, project=units_project) as c:
        rec = c.step("n_soll", 2000, record=["n_soll"])
        assert c.read("n_soll") == pytest.approx(1800.018)
    assert rec.level == (19661 + 21845 + 1) // 2 and rec.units[0] == "rpm"
    assert rec.values[0][-1] == pytest.approx(2000, abs=0.1)


def test_without_units_a_recording_has_none(device: str, demo: str) -> None:
    with zorl.connect(port=device, project=demo) as c:
        rec = c.record(["n_soll"], trigger="n_soll")
    assert rec.units == [] and rec.time_s is None and rec.sample_period_us is None
    assert "dt_s" not in zorl.measure(rec)


def _speed_loop(start: float, setpoint: float, cycles: int) -> list:
    """The demo's speed loop without its noise, from rest at start after the
    setpoint went to setpoint at cycle 0: plant x[k+1] = a x[k] + (1 - a) u[k - 2]
    with a = exp(-1 ms / 20 ms), u[k] = kp e[k] + ki sum(e[0..k-1]), kp 1, ki 0.1."""
    a, kp, ki = math.exp(-1 / 20), 256 / 256, 410 / 4096
    x, integral, u, y = start, start, [], []
    for k in range(cycles):
        y.append(round(x))
        e = setpoint - x
        u.append(kp * e + integral)
        integral += ki * e
        x = a * x + (1 - a) * (u[k - 2] if k >= 2 else start)
    return y


def test_a_step_follows_the_loop_s_equations(device: str, demo: str) -> None:
    with zorl.connect(port=device, project=demo) as c:
        rec = c.step("n_soll", 2000, rep="N", record=["n_ist", "n_soll"], timebase=2)
        assert c.read("n_soll") == 16384  # back to 1500 rpm
    assert rec.level == (16384 + 21845 + 1) // 2 and rec.mode == "manual"
    assert rec.edge == "rising"
    y = _speed_loop(16384, 21845, 400)[::2]
    yf = sum(y[-20:]) / 20
    f = rec.measure(1)
    assert f["step"] is True
    # The noise is 16 counts RMS, and the loop feeds it back. Its peaks add to
    # the maximum and move it on the flat top, hence the lopsided bounds; a
    # plant off by one cycle of dead time is still 1.9 points away.
    assert f["y0"] == pytest.approx(16384, abs=80)
    assert f["yf"] == pytest.approx(yf, abs=20)
    assert -1 < f["overshoot_pct"] - (max(y) - yf) / (yf - y[0]) * 100 < 1.6
    assert f["peak_time"] == pytest.approx(2 * y.index(max(y)), abs=10)
    # The setpoint is new from the first sample on: no step in its channel.
    setpoint = rec.measure(2)
    assert setpoint["step"] is False and setpoint["rise_time"] is None
    assert setpoint["min"] == 21845


def test_arm_write_wait_records_a_stimulus_of_the_script(device: str, demo: str) -> None:
    with zorl.connect(port=device, project=demo) as c:
        with pytest.raises(zorl.ZorlError) as e:
            c.wait()
        assert e.value.code == 2
        c.arm(["n_ist", "n_soll"], trigger="n_soll", level=19000)
        c.write("n_soll", 2000, rep="N")
        rec = c.wait(timeout=5)
        assert rec.measure(1)["step"] is True
        assert rec.values[1] == [21845.0] * 200

        # No trigger: said plainly, and the old value is back.
        with pytest.raises(zorl.ZorlError) as e:
            c.step("n_soll", 1000, rep="N", record=["n_ist"], trigger="kp_n", timeout=0.3)
        assert (e.value.message, e.value.code) == ("zorl: no trigger within 0.3 s", 1)
        assert c.read("n_soll") == 21845
