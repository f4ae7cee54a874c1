"""Under wine: the Windows HTTP client (WinHTTP) against the loopback servers of
the Linux side, one request per case through tests/e2e-windows/http_probe.cpp:
the update host over https (the test CA trusted by the system store) and plain
http, a server whose certificate no trusted CA signed, one whose certificate
names another host, and the CONNECT proxy. Each case states what the client's
contract (support/http_client.h) says, with the texts callers see.

    python3 test_http_client.py [HTTP_PROBE_EXE]

HTTP_PROBE_EXE defaults to the probe of $ORVANE_BINARY_DIR (build-windows/); a
driver started outside the isolated test world starts itself again in there.
"""
import json
import os
import subprocess
import sys
import tempfile

from wine_update import HOST, SOURCE_DIR, check, fail, in_test_world, program_argument, run_windows

SERVERS = os.path.join(SOURCE_DIR, "tests", "servers")


def start(script, *args):
    proc = subprocess.Popen([sys.executable, os.path.join(SERVERS, script), "--watch-stdin", *args],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    line = proc.stdout.readline().strip()
    if not line:
        fail(f"{script} did not start")
    return proc, int(line)


def certificate(work, name, signed_by_test_ca):
    """A server certificate for `name`: signed by the test CA, or self-signed."""
    ca = os.environ["ORVANE_TEST_CA_DIR"]
    key, cert = os.path.join(work, name + ".key"), os.path.join(work, name + ".pem")
    ext = os.path.join(work, name + ".cnf")
    with open(ext, "w") as f:
        f.write(f"subjectAltName=DNS:{name}\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    if signed_by_test_ca:
        csr = os.path.join(work, name + ".csr")
        subprocess.run(["openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                        "-subj", "/CN=" + name, "-keyout", key, "-out", csr], check=True, capture_output=True)
        subprocess.run(["openssl", "x509", "-req", "-in", csr, "-CA", os.path.join(ca, "ca.pem"), "-CAkey",
                        os.path.join(ca, "ca.key"), "-set_serial", "4242", "-days", "1", "-extfile", ext,
                        "-out", cert], check=True, capture_output=True)
    else:
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                        "-days", "1", "-subj", "/CN=" + name, "-addext", f"subjectAltName=DNS:{name}",
                        "-keyout", key, "-out", cert], check=True, capture_output=True)
    return cert, key


def main():
    in_test_world()
    probe = program_argument("orvane_http_probe.exe")
    work = tempfile.mkdtemp(prefix="orvane-wine-http-")
    env = dict(os.environ, WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all")
    env.pop("SSL_CERT_FILE", None)
    for name in ("HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy", "ALL_PROXY", "all_proxy", "NO_PROXY",
                 "no_proxy"):
        env.pop(name, None)
    subprocess.run(["wineboot", "-i"], env=env, check=True, capture_output=True, timeout=180)

    procs = []
    try:
        plain, plain_port = start("update_server.py", "--http")
        procs.append(plain)
        routes = os.path.join(work, "routes.json")
        with open(routes, "w") as f:
            json.dump({"/to-plain": {"redirect": f"http://{HOST}:{plain_port}/echo"},
                       "/late": {"delay": 5, "body": "late"}}, f)
        main_server, _ = start("update_server.py", "--port", "443", "--routes", routes)
        procs.append(main_server)
        self_cert, self_key = certificate(work, HOST, False)
        self_signed, self_port = start("update_server.py", "--cert", self_cert, "--key", self_key)
        procs.append(self_signed)
        other_cert, other_key = certificate(work, "other.invalid", True)
        other_name, other_port = start("update_server.py", "--cert", other_cert, "--key", other_key)
        procs.append(other_name)
        proxy_log = os.path.join(work, "proxy.log")
        proxy, proxy_port = start("connect_proxy.py", "--log", proxy_log)
        procs.append(proxy)

        def run(url, *args, extra_env=None):
            _, out, err = run_windows([probe, url, *args], dict(env, **(extra_env or {})), 120)
            try:
                return json.loads(out.strip().splitlines()[-1])
            except (ValueError, IndexError):
                fail(f"http_probe gave no answer for {url} {args}:\n{out}\n{err}")

        def proxied():
            if not os.path.exists(proxy_log):
                return []
            with open(proxy_log) as f:
                return f.read().splitlines()

        def echoed(reply, name):
            body = json.loads(reply["body"])
            return [v for k, v in body["headers"] if k.lower() == name.lower()]

        base = f"https://{HOST}"

        # Requests, headers and the reply head.
        r = run(base + "/echo")
        check(r["ok"] and r["status"] == 200 and r["reason"] == "OK", "a request over https with the system's trust",
              str(r))
        check(echoed(r, "User-Agent") == ["bridge-plugin-updater/2.10.1"], "the updater's user agent by default",
              str(r))
        r = run(base + "/echo", "--header", "User-Agent:page agent", "--header", "X-Twice:1", "--header", "X-Twice:2")
        check(echoed(r, "User-Agent") == ["page agent"], "the request's own User-Agent replaces the client's", str(r))
        check(echoed(r, "X-Twice") == ["1", "2"], "a header given twice is sent twice, in order", str(r))
        r = run(base + "/status/404")
        check(r["ok"] and r["status"] == 404 and r["reason"] == "Not Found", "any status is a reply", str(r))

        # Bodies, as the transport delivers them.
        r = run(base + "/bytes/300000")
        check(r["body_bytes"] == 300000 and r["content_length"] == 300000 and r["pieces"] >= 3,
              "a body of 300,000 bytes arrives whole, in pieces, with its Content-Length", str(r))
        r = run(base + "/chunked/5000")
        check(r["ok"] and r["body_bytes"] == 5000 and r["content_length"] is None,
              "a chunked body arrives whole, without a content length", str(r))
        r = run(base + "/bytes/300000", "--stop-after", "1000")
        check(r.get("error") == "request or response body error", "a piece refused by the caller ends the body", str(r))
        r = run(base + "/cut/1000/10")
        check(r.get("error") == "request or response body error", "a body that breaks off is a body error", str(r))
        r = run(base + "/bytes/300000", "--skip-body")
        check(r["ok"] and r["body_bytes"] == 0, "a body the caller skips is not read", str(r))

        # Redirects: at most the limit, https only when asked, credentials kept in their origin.
        r = run(base + "/redirect/10/echo")
        check(r["ok"] and r["url"] == base + "/echo", "ten redirects are followed", str(r))
        r = run(base + "/redirect/11/echo")
        check(r.get("error") == f"error following redirect for url ({base}/redirect/1/echo)",
              "the eleventh redirect fails, naming the request that asked for it", str(r))
        r = run(base + "/redirect/2/echo", "--max-redirects", "1")
        check(r.get("error") == f"error following redirect for url ({base}/redirect/1/echo)",
              "the limit is the client's option", str(r))
        r = run(base + "/to-plain", "--https-only")
        check(r.get("error") == f"error following redirect for url ({base}/to-plain)",
              "with https only, a redirect to http is refused", str(r))
        r = run(base + "/to-plain", "--header", "Authorization:secret", "--header", "X-Kept:yes")
        check(r["ok"] and r["url"] == f"http://{HOST}:{plain_port}/echo" and echoed(r, "Authorization") == []
              and echoed(r, "X-Kept") == ["yes"], "a redirect to another origin drops the credentials only", str(r))

        # Time bounds: before the head a sending error, within the body a body error.
        r = run(base + "/late", "--idle", "700")
        check(r.get("error") == f"error sending request for url ({base}/late)", "the idle timeout before the head", str(r))
        r = run(base + "/slow/10/1500", "--idle", "700")
        check(r.get("error") == "request or response body error", "the idle timeout within the body", str(r))
        r = run(base + "/late", "--timeout", "1000")
        check(r.get("error") == f"error sending request for url ({base}/late)", "the timeout before the head", str(r))
        r = run(base + "/slow/40/100", "--timeout", "1500")
        check(r.get("error") == "request or response body error", "the timeout within a trickling body", str(r))
        r = run(base + "/slow/5/100", "--timeout", "10000", "--idle", "5000")
        check(r["ok"] and r["body_bytes"] == 5, "a slow body within its bounds arrives", str(r))

        # Trust: the system's store, and the two switches that turn its checks off.
        url = f"https://{HOST}:{self_port}/echo"
        r = run(url)
        check(r.get("error") == f"error sending request for url ({url})", "a certificate no trusted CA signed is refused",
              str(r))
        r = run(url, "--accept-invalid-certs")
        check(r["ok"] and r["status"] == 200, "accept-invalid-certs accepts it", str(r))
        r = run(url, "--accept-invalid-hostnames")
        check(not r["ok"], "accept-invalid-hostnames does not accept an untrusted chain", str(r))
        url = f"https://{HOST}:{other_port}/echo"
        r = run(url)
        check(r.get("error") == f"error sending request for url ({url})",
              "a trusted certificate for another host name is refused", str(r))
        r = run(url, "--accept-invalid-hostnames")
        check(r["ok"] and r["status"] == 200, "accept-invalid-hostnames accepts it", str(r))

        # Proxies: the caller's, the environment's, its exceptions; kinds WinHTTP cannot use.
        proxy_url = f"http://127.0.0.1:{proxy_port}"
        r = run(base + "/echo", "--proxy", proxy_url)
        check(r["ok"] and f"CONNECT {HOST}:443" in proxied(), "the caller's proxy tunnels https", str(proxied()))
        before = len(proxied())
        r = run(base + "/echo?env", extra_env={"HTTPS_PROXY": proxy_url})
        check(r["ok"] and len(proxied()) == before + 1, "HTTPS_PROXY from the environment", str(proxied()))
        r = run(base + "/echo?exempt", extra_env={"HTTPS_PROXY": proxy_url, "NO_PROXY": HOST})
        check(r["ok"] and len(proxied()) == before + 1, "NO_PROXY exempts the host", str(proxied()))
        r = run(f"http://{HOST}:{plain_port}/echo", extra_env={"HTTP_PROXY": proxy_url})
        check(r["ok"] and any(line.startswith("GET http://") for line in proxied()),
              "HTTP_PROXY forwards plain http", str(proxied()))
        r = run(base + "/echo", "--proxy", "socks5://127.0.0.1:1080")
        check(r.get("error") == "builder error", "a SOCKS proxy cannot be used here: builder error", str(r))

        # Requests that cannot be sent at all.
        r = run("https://nowhere.invalid/")
        check(r.get("error") == "error sending request for url (https://nowhere.invalid/)", "an unknown host", str(r))
        r = run("not a url")
        check(r.get("error") == "builder error", "a text that is no URL", str(r))
        r = run("ftp://localhost/x")
        check(r.get("error") == "builder error for url (ftp://localhost/x)", "a scheme other than http and https", str(r))
        r = run(base + "/echo", "--header", "Bad Name:x")
        check(r.get("error") == f"builder error for url ({base}/echo)", "a header name that is no token", str(r))
    finally:
        for proc in procs:
            proc.terminate()
            proc.wait(10)
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True)


main()
