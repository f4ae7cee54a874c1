"""One fresh run of a benchmark program that posts its figures to the web-app host."""
import os
import signal
import subprocess
import tempfile
import time


def run_for_report(server, argv, key, timeout=300.0):
    """Runs argv in its own session until a report carrying `key` arrives; returns report[key].

    Exits with the program's output when no report comes or the report carries an error."""
    server._call("DELETE", "/__reports")
    log = tempfile.TemporaryFile()
    proc = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    report, start = None, time.monotonic()
    try:
        while report is None and time.monotonic() - start < timeout and proc.poll() is None:
            report = next((r[key] for r in server.reports() if isinstance(r, dict) and key in r), None)
            time.sleep(0.05)
    finally:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()
    if report is None or "error" in report:
        log.seek(0)
        raise SystemExit(f"{key}: no report ({report}); output:\n" + log.read().decode(errors="replace")[-3000:])
    return report
