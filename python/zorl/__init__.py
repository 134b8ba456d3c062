"""Drive a zorl controller from Python.

Everything goes through the ``zorl`` command-line tool (``zorl serve``), so
names, conversions and file formats are exactly those of the monitor. While a
monitor that holds the port serves it, the requests go to the monitor's
socket instead, and share the line with it::

    import zorl

    with zorl.connect(port="com1", project="demo/project") as c:
        c.write("n_soll", 1500, rep="N")
        rec = c.record(["n_soll", "n_ist", "iq_ist"], trigger="n_soll")
        print(zorl.measure(rec, channel=2)["overshoot_pct"])

        # The step test: 2000 rpm, the response, then back to the old value.
        step = c.step("n_soll", 2000, rep="N", record=["n_ist", "iq_ist"])
        print(step.measure(1)["overshoot_pct"])

A project with a ``units.txt`` (``n_ist=N;3000;rpm``) gives values in its
units wherever ``rep`` is left out; ``raw=True`` gives the words as before.
"""

from __future__ import annotations

import contextlib
import json
import os
import re
import shutil
import socket
import stat
import subprocess
import tempfile
from dataclasses import dataclass, field
from types import TracebackType
from typing import Any, Dict, Iterator, List, Optional, Sequence, Union

__all__ = ["ZorlError", "Connection", "Recording", "connect", "fit", "load_gda", "measure",
           "spectrum"]

Value = Union[int, float, str]
PathLike = Union[str, "os.PathLike[str]"]


class ZorlError(Exception):
    """A failure reported by the tool: its message and exit code
    (1 the line or the controller failed, 2 a usage error or a damaged file)."""

    def __init__(self, message: str, code: int) -> None:
        super().__init__(message)
        self.message = message
        self.code = code


def _binary(binary: Optional[str]) -> str:
    found = binary or os.environ.get("ZORL_BIN") or shutil.which("zorl")
    if not found:
        raise ZorlError("zorl: the zorl program was not found (give binary= or set ZORL_BIN)", 2)
    return found


def _typed(value: Any, rep: str) -> Value:
    if rep in ("$", "#"):
        return str(value)
    if rep in ("D", "U"):
        return int(value)
    # An infinite float or NaN comes as the text "inf", "-inf" or "nan".
    return float(value)


def _answer(line: str) -> Dict[str, Any]:
    """The reply of a request line, without its id; a failed one raises."""
    reply: Dict[str, Any] = json.loads(line)
    if not reply.get("ok"):
        raise ZorlError(str(reply.get("error")), int(reply.get("code", 1)))
    for key in ("id", "ok"):
        reply.pop(key, None)
    return reply


class _Server:
    """One ``zorl serve`` child process and its request lines."""

    def __init__(self, binary: Optional[str], options: List[str]) -> None:
        program = _binary(binary)
        try:
            self._process = subprocess.Popen(
                [program, *options, "serve"],
                stdin=subprocess.PIPE,
                stdout=subprocess.PIPE,
                stderr=subprocess.PIPE,
                text=True,
                encoding="utf-8",
                bufsize=1,
            )
        except OSError as e:
            raise ZorlError("zorl: cannot start %s: %s" % (program, e.strerror or e), 2) from None
        self._next_id = 1
        self._closed = False

    def _ended(self) -> ZorlError:
        """The tool has ended: its own message (a bad option, a missing project)."""
        code = self._process.wait()
        error = self._process.stderr.read().strip() if self._process.stderr else ""
        return ZorlError(error or "zorl: the tool ended unexpectedly", code or 1)

    def request(self, op: str, **fields: Any) -> Dict[str, Any]:
        process = self._process
        if self._closed or process.stdin is None or process.stdout is None:
            raise ZorlError("zorl: the connection is closed", 2)
        if process.poll() is not None:
            raise self._ended()
        message = {"id": self._next_id, "op": op}
        message.update({k: v for k, v in fields.items() if v is not None})
        self._next_id += 1
        try:
            process.stdin.write(json.dumps(message) + "\n")
            process.stdin.flush()
        except BrokenPipeError:
            raise self._ended() from None
        line = process.stdout.readline()
        if not line:
            raise self._ended()
        return _answer(line)

    def close(self) -> None:
        if self._closed:
            return
        self._closed = True
        if self._process.stdin:
            try:
                self._process.stdin.close()
            except BrokenPipeError:
                pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        for stream in (self._process.stdout, self._process.stderr):
            if stream:
                stream.close()


def _device(port: str) -> str:
    """The device a port name stands for, as the library maps "comN"."""
    m = re.fullmatch(r"com([0-9]{1,4})", port, re.IGNORECASE)
    if m:
        n = int(m.group(1))
        port = os.environ.get("KESTRO_COM%d" % n) or "/dev/ttyS%d" % (n - 1)
    return os.path.realpath(port) if os.path.exists(port) else port


def _socket_path(port: str) -> str:
    """Where a monitor serves the port: as ``zorl`` looks for it."""
    runtime = os.environ.get("XDG_RUNTIME_DIR")
    folder = os.path.join(runtime, "zorl") if runtime else "/tmp/zorl-%d" % os.geteuid()
    return os.path.join(folder, _device(port).replace("/", "_") + ".sock")


def _private(folder: str) -> bool:
    try:
        st = os.lstat(folder)
    except OSError:
        return False
    return (stat.S_ISDIR(st.st_mode) and st.st_uid == os.geteuid()
            and st.st_mode & 0o077 == 0)


class _Monitor:
    """The socket of a monitor that serves the port; the same requests and
    replies as ``zorl serve``."""

    def __init__(self, sock: socket.socket, port: str) -> None:
        self._socket = sock
        self._port = port
        self._reader = sock.makefile("r", encoding="utf-8", newline="\n")
        self._next_id = 1
        self._closed = False

    @staticmethod
    def attach(port: str) -> Optional["_Monitor"]:
        path = _socket_path(port)
        if not _private(os.path.dirname(path)):
            return None
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            sock.connect(path)
        except OSError:
            sock.close()
            return None
        return _Monitor(sock, port)

    def _lost(self) -> ZorlError:
        return ZorlError("zorl: %s: the monitor that serves the port has closed the connection"
                         % self._port, 1)

    def request(self, op: str, **fields: Any) -> Dict[str, Any]:
        if self._closed:
            raise ZorlError("zorl: the connection is closed", 2)
        message = {"id": self._next_id, "op": op}
        message.update({k: v for k, v in fields.items() if v is not None})
        self._next_id += 1
        try:
            self._socket.sendall((json.dumps(message) + "\n").encode("utf-8"))
            line = self._reader.readline()
        except OSError:
            raise self._lost() from None
        if not line:
            raise self._lost()
        return _answer(line)

    def close(self) -> None:
        if self._closed:
            return
        self._closed = True
        self._reader.close()
        self._socket.close()


def _once(binary: Optional[str], op: str, **fields: Any) -> Dict[str, Any]:
    server = _Server(binary, [])
    try:
        return server.request(op, **fields)
    finally:
        server.close()


@dataclass
class Recording:
    """Three recorded channels of 200 samples, as a graph data file holds them.

    ``names``, ``addresses``, ``letters`` and ``factors`` have four entries:
    channels 1 to 3 and the trigger variable. ``values`` are the samples as
    the recording window converts them (chart c's letter, channel c's factor),
    which a recording made in a project with units takes from its units.
    ``units`` has the four units where the project has a units.txt ("" for a
    variable without one), else it is empty. ``time_s`` are the times in
    seconds where the file has the sample period, else None.
    """

    plug_code: str
    timebase: int
    level: int
    mode: str
    edge: str
    names: List[str]
    addresses: List[str]
    letters: List[str]
    factors: List[float]
    times: List[float]
    raw: List[List[float]]
    values: List[List[float]]
    path: Optional[str] = None
    binary: Optional[str] = field(default=None, repr=False)
    data: bytes = field(default=b"", repr=False)  # the graph data file as read
    units: List[str] = field(default_factory=list)
    time_s: Optional[List[float]] = None
    sample_period_us: Optional[int] = None

    @contextlib.contextmanager
    def _file(self) -> Iterator[str]:
        with tempfile.TemporaryDirectory(prefix="zorl-") as folder:
            file = os.path.join(folder, "recording.gda")
            with open(file, "wb") as f:
                f.write(self.data)
            yield file

    def measure(
        self,
        channel: int = 1,
        start: Optional[float] = None,
        end: Optional[float] = None,
    ) -> Dict[str, Any]:
        """The figures of one channel, as ``zorl measure --json``; ``"step"`` is
        False when the span holds no step, and the step figures are None then."""
        return measure(self, channel=channel, start=start, end=end)

    def save(self, path: PathLike) -> None:
        """Writes a graph data file (.gda) or, for a name ending in .csv, the CSV export."""
        with self._file() as file:
            _once(self.binary, "export", file=file, out=os.path.abspath(os.fspath(path)))


def _recording(reply: Dict[str, Any], path: str, binary: Optional[str]) -> Recording:
    return Recording(
        plug_code=reply["plug_code"],
        timebase=int(reply["timebase"]),
        level=int(reply["level"]),
        mode=reply["mode"],
        edge=reply["edge"],
        names=list(reply["names"]),
        addresses=list(reply["addresses"]),
        letters=list(reply["letters"]),
        factors=[float(f) for f in reply["factors"]],
        times=[float(t) for t in reply["times"]],
        raw=[[float(v) for v in row] for row in reply["raw"]],
        values=[[float(v) for v in row] for row in reply["values"]],
        path=path,
        binary=binary,
        data=open(path, "rb").read(),
        units=list(reply.get("units", [])),
        time_s=[float(t) for t in reply["time_s"]] if "time_s" in reply else None,
        sample_period_us=reply.get("sample_period_us"),
    )


def load_gda(path: PathLike, binary: Optional[str] = None) -> Recording:
    """Reads a graph data file (.gda)."""
    file = os.path.abspath(os.fspath(path))
    return _recording(_once(binary, "load", file=file), file, binary)


def _on_file(path_or_recording: Union[PathLike, Recording], binary: Optional[str], op: str,
             **options: Any) -> Dict[str, Any]:
    if isinstance(path_or_recording, Recording):
        with path_or_recording._file() as file:
            return _once(binary or path_or_recording.binary, op, file=file, **options)
    return _once(binary, op, file=os.fspath(path_or_recording), **options)


def measure(
    path_or_recording: Union[PathLike, Recording],
    channel: int = 1,
    rep: Optional[str] = None,
    norm: Optional[float] = None,
    start: Optional[float] = None,
    end: Optional[float] = None,
    binary: Optional[str] = None,
) -> Dict[str, Any]:
    """The figures of the measurements table for one channel, as ``zorl measure --json``."""
    return _on_file(path_or_recording, binary, "measure", **{
        "channel": channel, "as": rep, "norm": norm, "from": start, "to": end})


def spectrum(
    path_or_recording: Union[PathLike, Recording],
    start: Optional[float] = None,
    end: Optional[float] = None,
    sample_period_us: Optional[float] = None,
    binary: Optional[str] = None,
) -> Dict[str, Any]:
    """The amplitude spectrum's peak of every channel, as ``zorl measure --spectrum --json``.

    Frequencies are in Hz with ``sample_period_us`` (microseconds per unit of
    the time axis), else in cycles per sample.
    """
    return _on_file(path_or_recording, binary, "spectrum", **{
        "from": start, "to": end, "sample_period_us": sample_period_us})


def fit(
    path_or_recording: Union[PathLike, Recording],
    channel: int = 1,
    rep: Optional[str] = None,
    norm: Optional[float] = None,
    start: Optional[float] = None,
    end: Optional[float] = None,
    sample_period_us: Optional[float] = None,
    binary: Optional[str] = None,
) -> Dict[str, Any]:
    """The better of the models fitted to a channel's step, as ``zorl measure --fit --json``:
    ``model`` ("FOPDT" or "SOPDT", None without a step), ``K``, ``T``, ``L``, ``wn``,
    ``zeta`` and ``nrmse_pct``, with both fits under ``fopdt`` and ``sopdt``.
    """
    return _on_file(path_or_recording, binary, "fit", **{
        "channel": channel, "as": rep, "norm": norm, "from": start, "to": end,
        "sample_period_us": sample_period_us})


class Connection:
    """An open port, kept open by one ``zorl serve`` process until close(), or
    the socket of a monitor that serves the port."""

    def __init__(self, server: Union[_Server, _Monitor], binary: Optional[str]) -> None:
        self._server = server
        self._binary = binary
        self._folder = tempfile.TemporaryDirectory(prefix="zorl-")
        self._recordings = 0
        self._armed: Optional[str] = None

    def info(self) -> Dict[str, Any]:
        """The port, baud rate, plug code (four hex digits) and on/off state."""
        return self._server.request("info")

    def read(self, var: str, rep: Optional[str] = None, norm: Optional[float] = None,
             raw: bool = False) -> Value:
        """A variable's value: int for D and U, float for F, N and G (inf and nan
        included), str for $ and #. Without rep, in the variable's units where
        the project has them, else D; raw=True ignores the units."""
        reply = self._server.request("read", var=var, norm=norm, raw=raw or None, **{"as": rep})
        return _typed(reply["value"], reply.get("type", rep or "D"))

    def write(self, var: str, value: Value, rep: Optional[str] = None,
              norm: Optional[float] = None, raw: bool = False) -> Value:
        """Sends a value as the parameter window does and returns the value read back,
        in the variable's units unless rep or raw=True says otherwise.
        For "$" and "#" an int is the word's value (255 is "00FF") and a str its
        digits. A value outside the type's range, or text that is not exactly a
        value of the type, raises ZorlError and writes nothing; in units the
        message gives the range."""
        if isinstance(value, bool):
            raise ZorlError("zorl: a value is a number or a text, not a bool", 2)
        reply = self._server.request("write", var=var, value=value, norm=norm, raw=raw or None,
                                     **{"as": rep})
        return _typed(reply["value"], reply.get("type", rep or "D"))

    def record(
        self,
        channels: Sequence[str],
        trigger: str,
        timebase: int = 1,
        level: int = 0,
        mode: str = "auto",
        edge: str = "rising",
        timeout: float = 10.0,
    ) -> Recording:
        """Records up to three channels after the trigger, as a graphic window does."""
        out = self._next_file()
        self._server.request(
            "record",
            channels=list(channels),
            trigger=trigger,
            timebase=timebase,
            level=level,
            mode=mode,
            edge=edge,
            timeout=timeout,
            out=out,
        )
        return self._load(out)

    def step(
        self,
        var: str,
        value: Value,
        record: Sequence[str],
        back: bool = True,
        rep: Optional[str] = None,
        norm: Optional[float] = None,
        trigger: Optional[str] = None,
        level: Optional[int] = None,
        edge: Optional[str] = None,
        timebase: int = 1,
        timeout: float = 5.0,
        raw: bool = False,
    ) -> Recording:
        """The step test, as ``zorl step``: reads var, arms the recorder with the
        trigger on var (or trigger) midway between the old and the new word and
        on the step's edge, writes value as write() does, waits for the
        recording and, with back, writes the old value again (also when no
        trigger came). value is in var's units where the project has them,
        as for write(). ``level`` is a raw word."""
        if isinstance(value, bool):
            raise ZorlError("zorl: a value is a number or a text, not a bool", 2)
        out = self._next_file()
        self._server.request(
            "step",
            var=var,
            value=value,
            norm=norm,
            record=list(record),
            trigger=trigger,
            level=level,
            edge=edge,
            timebase=timebase,
            timeout=timeout,
            back=back,
            out=out,
            raw=raw or None,
            **{"as": rep},
        )
        return self._load(out)

    def arm(
        self,
        channels: Sequence[str],
        trigger: str,
        level: int = 0,
        edge: str = "rising",
        mode: str = "manual",
        timebase: int = 1,
    ) -> None:
        """Arms the recorder and returns at once, for a stimulus of the script's
        own (write(), then wait()). The trigger level is a raw word."""
        self._armed = self._next_file()
        self._server.request(
            "arm",
            channels=list(channels),
            trigger=trigger,
            level=level,
            edge=edge,
            mode=mode,
            timebase=timebase,
            out=self._armed,
        )

    def wait(self, timeout: float = 10.0) -> Recording:
        """Waits for the recording that arm() started and reads it out."""
        out = self._armed
        self._armed = None
        if out is None:
            raise ZorlError("zorl: wait needs an armed recording (arm first)", 2)
        self._server.request("wait", timeout=timeout)
        return self._load(out)

    def _next_file(self) -> str:
        self._recordings += 1
        return os.path.join(self._folder.name, "recording%d.gda" % self._recordings)

    def _load(self, out: str) -> Recording:
        recording = _recording(self._server.request("load", file=out), out, self._binary)
        recording.path = None  # the file goes with the connection; the data stays
        return recording

    def on(self) -> None:
        self._server.request("on")

    def off(self) -> None:
        self._server.request("off")

    @property
    def attached(self) -> bool:
        """Whether the requests go to a monitor that serves the port."""
        return isinstance(self._server, _Monitor)

    def close(self) -> None:
        """Ends the tool, which closes the port, or leaves the monitor's socket."""
        self._server.close()
        self._folder.cleanup()

    def __enter__(self) -> "Connection":
        return self

    def __exit__(
        self,
        kind: Optional[type],
        value: Optional[BaseException],
        traceback: Optional[TracebackType],
    ) -> None:
        self.close()


def connect(
    port: Optional[str] = None,
    project: Optional[PathLike] = None,
    baud: Optional[int] = None,
    step: Optional[int] = None,
    binary: Optional[str] = None,
    direct: bool = False,
) -> Connection:
    """Starts ``zorl serve`` for the port; the port opens with the first request.
    Options the tool refuses (a project folder that does not exist) raise
    ZorlError with its message here.

    While a monitor that holds the port serves it, the connection goes to the
    monitor's socket instead (``baud`` and ``step`` are then the monitor's);
    ``direct=True`` never does that. Without ``port`` the tool finds the
    monitor by itself."""
    if port is not None and not direct:
        monitor = _Monitor.attach(str(port))
        if monitor is not None:
            try:
                # The monitor's session takes its names from our project from now on.
                folder = os.path.abspath(os.fspath(project)) if project is not None else None
                if folder is not None and not os.path.isdir(folder):
                    raise ZorlError("zorl: %s: no such project folder" % os.fspath(project), 2)
                monitor.request("version", project=folder)
            except ZorlError:
                monitor.close()
                raise
            return Connection(monitor, binary)
    options: List[str] = []
    if direct:
        options += ["--direct"]
    if port is not None:
        options += ["--port", str(port)]
    if project is not None:
        options += ["--project", os.fspath(project)]
    if baud is not None:
        options += ["--baud", str(baud)]
    if step is not None:
        options += ["--step", str(step)]
    server = _Server(binary, options)
    try:
        server.request("version")
    except ZorlError:
        server.close()
        raise
    return Connection(server, binary)

