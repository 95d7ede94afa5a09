#!/usr/bin/env python3
"""Makes the seed inputs of the host database's fuzz targets from the test host's records.

    fuzz/make_seeds.py [build folder]      (default: build-fuzz; needs fuzz_gateway, kezhost)

- gateway: the replies of the test host's gateway (kezhost, on a copy of its data) to each
  operation of the program, recorded by a proxy between the two;
- host_records, lookup_layout, file_dsn, document: the records of tools/kezhost/data, as
  the gateway serves them (READ turns line ends into attribute marks);
- dashboard_rows: the rows the dashboard's statements get from the test host's database
  (tools/kezhost/data/gateway/kez.sql) for each of its operators.

Seeds are written to fuzz/corpus/<target>/ under readable names; existing files stay.
"""
import os
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DATA = os.path.join(ROOT, "tools", "kezhost", "data")
ACCOUNT = os.path.join(DATA, "account", "KEZ")
PASSWORD = "Fz-secret-9417"  # fuzzhost::Password
AM, VM = b"\xfe", b"\xfd"


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def names(folder):
    """The records of a host file (the folder's files, not its hidden ones)."""
    return sorted(n for n in os.listdir(os.path.join(ACCOUNT, folder)) if not n.startswith("."))


def record(path, dynamic=True):
    with open(os.path.join(ACCOUNT, path), "rb") as f:
        data = f.read()
    # READ gives a record's lines as attributes (no mark after the last line).
    return data.rstrip(b"\n").replace(b"\n", AM) if dynamic else data


# ---- gateway: the test host's replies, recorded

class Recorder:
    """Forwards each connection to the gateway and keeps what the gateway sends back."""

    def __init__(self, upstream):
        self.upstream = upstream
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.replies = []
        self.lock = threading.Lock()
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            client, _ = self.listener.accept()
            server = socket.create_connection(("127.0.0.1", self.upstream))
            with self.lock:
                index = len(self.replies)
                self.replies.append(b"")
            done = threading.Event()
            threading.Thread(target=self.pump, args=(client, server, None, done), daemon=True).start()
            threading.Thread(target=self.pump, args=(server, client, index, done), daemon=True).start()

    def pump(self, src, dst, index, done):
        try:
            while True:
                data = src.recv(65536)
                if not data:
                    break
                if index is not None:
                    with self.lock:
                        self.replies[index] += data
                dst.sendall(data)
        except OSError:
            pass
        for s in (src, dst):
            try:
                s.shutdown(socket.SHUT_WR)
            except OSError:
                pass

    def take(self):
        with self.lock:
            out, self.replies = b"".join(self.replies), []
        return out


GATEWAY_ROADS = ["session", "readrecord", "copy", "copyrandom", "readseq", "save", "price", "sessions",
                 "version", "release", "webevent", "checkodbc", "testconnect"]


def gateway_seeds(build):
    work = tempfile.mkdtemp(prefix="qorbin-seeds-")
    try:
        data = os.path.join(work, "data")
        shutil.copytree(DATA, data)
        with open(os.path.join(data, "gateway", "users.txt"), "a") as f:
            f.write("kez %s\n" % PASSWORD)
        users = open(os.path.join(data, "gateway", "users.txt")).read().replace("kez kezpw\n", "")
        open(os.path.join(data, "gateway", "users.txt"), "w").write(users)
        host = subprocess.Popen([os.path.join(build, "tools", "kezhost", "kezhost"), "--data", data,
                                 "--gateway-port", "0", "--gateway-tls", "off", "--idle-exit", "60"],
                                stdout=subprocess.PIPE, text=True)
        port = None
        for line in host.stdout:
            if line.startswith("kezhost ready"):
                port = int(line.split("gateway=")[1].split()[0])
                break
        recorder = Recorder(port)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QORBIN_FUZZ_GATEWAY="127.0.0.1:%d" % recorder.port,
                   ASAN_OPTIONS="detect_leaks=0")
        # The session road writes into the file DSN's record: it runs last.
        for road in list(range(1, len(GATEWAY_ROADS))) + [0]:
            name = GATEWAY_ROADS[road]
            unit = os.path.join(work, "road")
            with open(unit, "wb") as f:
                f.write(bytes([road]))
            # Once (no second run of the input to look for leaks).
            subprocess.run([os.path.join(build, "fuzz", "fuzz_gateway"), "-detect_leaks=0", unit], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            replies = recorder.take()
            put("gateway", name, bytes([road]) + replies)
        host.terminate()
        host.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)


# ---- records as the gateway serves them

RECORD_ROADS = ["dynarray", "operator", "menurecord", "dsncopy", "mergeconfig", "dsnrecord", "decoder", "replies"]


def road(name, param=0):
    return bytes([RECORD_ROADS.index(name) + len(RECORD_ROADS) * param])


def host_record_seeds():
    for rec in names("OPERATOR"):
        put("host_records", "operator-" + rec, road("operator", 3) + record("OPERATOR/" + rec))
    for folder in ("LOOKUP.OPTIONS", "PRICES"):
        for rec in names(folder):
            put("host_records", "dynarray-%s-%s" % (folder, rec), road("dynarray", 9) + record(folder + "/" + rec))
    for rec in ("MENU.XML", "ACTLIST"):
        put("host_records", "menu-" + rec, road("menurecord") + record("SCREEN.MENU.XML/" + rec, False))
    dsn = record("FORM.ARCHIVE/REPORTS/KEZ.ODBC.DSN", False)
    put("host_records", "dsncopy", road("dsncopy", 7) + dsn)
    put("host_records", "dsncopy-ibm", road("dsncopy", 5) + dsn.replace(b"@SQLITE_ODBC_DRIVER@", b"IBM UniVerse"))
    put("host_records", "mergeconfig", road("mergeconfig") + record("FORM.ARCHIVE/REPORTS/uci.config.kez", False))
    put("host_records", "dsnrecord", road("dsnrecord", 3) + record("FORM.ARCHIVE/REPORTS/KEZ.ODBC.SHORT.DSN", False))
    put("host_records", "decoder", road("decoder") + b"Picture PICTURE.JPG decoded.")
    sessions = b"|".join(record("SESSIONS/kez", False).rstrip(b"\n").split(b"\n"))
    put("host_records", "replies-sessions", road("replies") + sessions)
    put("host_records", "replies-price", road("replies") + b"$1.25|32.5|CW14")
    put("host_records", "replies-version", road("replies") + record("KEZ.CONTROL/VERSION"))
    put("host_records", "replies-release", road("replies") + record("KEZ.CONTROL/RELEASE"))


def lookup_layout_seeds():
    for rec in names("LOOKUP.OPTIONS"):
        layout = record("LOOKUP.OPTIONS/" + rec)
        # The operator's own record; "DEFAULT" with catalogue rights, the extra SQL, level 15.
        put("lookup_layout", rec + "-own", b"\x05\x00" + layout)
        put("lookup_layout", rec + "-default", bytes([0x06, 15 << 2 | 3]) + layout)


def file_dsn_seeds():
    for rec in ("KEZ.ODBC.DSN", "KEZ.ODBC.SHORT.DSN"):
        dsn = record("FORM.ARCHIVE/REPORTS/" + rec, False)
        dsn = dsn.replace(b"@SQLITE_ODBC_DRIVER@", b"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so")
        dsn = dsn.replace(b"@DATABASE@", b"/tmp/kez/kez.db")
        for login in range(6):
            put("file_dsn", "%s-%d" % (rec, login), bytes([login]) + dsn)
        # As the ODBC set-up leaves it: the user line appended.
        put("file_dsn", rec + "-user", b"\x00" + dsn + b"USER=kez\r\n")


def document_seeds():
    for rec in ("README.TXT", "EVIL.desktop"):
        put("document", rec, b"\x00" + record("FORM.ARCHIVE/DOCS/" + rec, False))
    put("document", "cp1252.txt", b"\x00Caf\xe9 cr\xe8me \x80 5\r\nna\xefve\r\n")
    put("document", "utf8-bom.txt", b"\x00\xef\xbb\xbfCaf\xc3\xa9 \xe2\x82\xac\n")
    # The word processor's texts of scenarios/gui_wordproc.txt, a field of 20 and of 8.
    for name, length, text in (("wp-lines", 20, b"First line^Second one"), ("wp-words", 8, b"three four words"),
                               ("wp-delete", 0, b"DELETE")):
        put("document", name, b"\x01" + (length + 99).to_bytes(2, "big") + text)


# ---- dashboard rows from the test host's database

def encode_value(v):
    if v is None:
        return b"N"
    if isinstance(v, (int, float)):
        return b"D" + repr(v).encode()  # the adapter reads numbers as double
    text = v.encode("utf-8") if isinstance(v, str) else bytes(v)
    return b"S" + text if text else b""


def section(cursor, sql, params=()):
    try:
        cursor.execute(sql, params)
    except sqlite3.Error as e:
        return b"\x15" + str(e).encode() + b"\x1e"
    out = b"".join(d[0].encode() + b"\x1f" for d in cursor.description or []) + b"\x1d"
    for row in cursor.fetchall():
        out += b"".join(encode_value(v) + b"\x1f" for v in row) + b"\x1d"
    return out + b"\x1e"


def dashboard_seeds():
    db = sqlite3.connect(":memory:")
    with open(os.path.join(DATA, "gateway", "kez.sql")) as f:
        db.executescript(f.read())
    c = db.cursor()
    version = record("KEZ.CONTROL/VERSION") + b"\x1e"
    operators = [r[0] for r in c.execute(
        "SELECT OPERATOR FROM OPERATOR_DASHBOARD UNION SELECT OPERATOR FROM OPERATOR_SHORTCUTS "
        "UNION SELECT OPERATOR FROM OPERATOR_DASHBOARD_IND UNION SELECT OPERATOR FROM TASK_LISTS").fetchall()]
    for op in operators:
        # The data load's statements in the order it runs them.
        out = version + section(c, "SELECT * FROM OPERATOR_DASHBOARD WHERE OPERATOR = ?", (op,))
        defs = c.execute("SELECT * FROM OPERATOR_DASHBOARD WHERE OPERATOR = ?", (op,)).fetchall()
        names = [d[0] for d in c.description]
        d = dict(zip(names, defs[-1])) if defs else {}
        for n in ("1", "2"):
            if not d.get("chart" + n):
                continue
            out += section(c, d["chart_sql" + n] or "")
            if d["chart_type" + n] in ("B", "L") and d.get("chart_sql_second" + n):
                out += section(c, d["chart_sql_second" + n])
        out += section(c, "SELECT * FROM OPERATOR_SHORTCUTS WHERE OPERATOR = ? ORDER BY SORTSEQUENCE", (op,))
        out += section(c, "SELECT OPER_REF FROM OPERATOR WHERE OPERATOR = ?", (op,))
        out += section(c, "SELECT * FROM OPERATOR_HISTORY WHERE OPERATOR_HISTORY.OPERATOR = ?", (op,))
        out += section(c, "SELECT * FROM OPERATOR_DASHBOARD_IND WHERE OPERATOR = ?", (op,))
        for (sql,) in c.execute("SELECT indicator_sql FROM OPERATOR_DASHBOARD_IND WHERE OPERATOR = ?",
                                (op,)).fetchall():
            if sql:
                out += section(db.cursor(), sql)
        tasks = section(c, "SELECT * FROM TASK_LISTS WHERE OPERATOR = ? AND COMPLETE = 'N' ", (op,))
        safe = op.replace("'", "q")
        put("dashboard_rows", "load-" + safe, b"\x00" + out + tasks)
        if tasks.count(b"\x1d") > 1:
            put("dashboard_rows", "tasks-" + safe, b"\x01" + version + tasks)
            texts = section(c, "SELECT DUE_DATE, START_TIME, DESCRIPTION FROM TASK_LISTS WHERE OPERATOR = ?", (op,))
            put("dashboard_rows", "tasktexts-" + safe, b"\x03" + version + texts)
    counter = section(c, "SELECT COUNTER FROM TASK_COUNTER WHERE CID = 'COUNTER'")
    put("dashboard_rows", "counter", b"\x02" + version + b"\x1e" + counter)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-fuzz"))
    gateway_seeds(build)
    host_record_seeds()
    lookup_layout_seeds()
    file_dsn_seeds()
    document_seeds()
    dashboard_seeds()


if __name__ == "__main__":
    main()
