#!/usr/bin/python3
"""A Modbus RTU slave on a serial line or pseudo-terminal, for PollSim's tests and try-outs.

Serves one or more unit addresses on one line with pymodbus. Every unit holds 200 coils,
inputs, holding and input registers, prefilled so that a test can tell them apart:

    coil i           1 when i % 3 == 0, else 0
    input i          1 when i % 2 == 1, else 0
    holding reg i    unit * 100 + i
    input reg i      unit * 100 + i + 7
    slave id         unit, then 1, 2, ... up to --id-length bytes, then the run status 0xFF

Addresses not served stay silent. --mode silent reads and never answers, printing each request
it hears as "HEARD <hex>"; --mode badcrc answers every request with a well-formed reply whose CRC
is wrong; --mode dribble answers function 03 correctly but sends the answer one byte every
--gap-ms milliseconds.

With --pty LINK the script makes its own pseudo-terminal pair with socat: LINK is the end for
the master, LINK + ".slave" the end it serves. It prints "READY <LINK>" once it listens on the
line and runs until it is terminated (it takes socat with it).
"""
import argparse
import ctypes
import os
import signal
import subprocess
import sys
import time

SIZE = 200


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--port", help="serial device to serve")
    p.add_argument("--pty", help="make a socat pty pair; the master's end is this link")
    p.add_argument("--unit", type=int, action="append", default=[],
                   help="unit address to serve (repeat for several; default 1)")
    p.add_argument("--mode", choices=["normal", "silent", "badcrc", "dribble"], default="normal")
    p.add_argument("--gap-ms", type=int, default=250, help="pause between bytes in dribble mode")
    p.add_argument("--baud", type=int, default=9600)
    p.add_argument("--id-length", type=int, default=3,
                   help="bytes of the slave id before the run status")
    p.add_argument("--broadcast", action="store_true",
                   help="treat unit 0 as broadcast (writes reach every unit, no answer)")
    p.add_argument("--set", action="append", default=[], metavar="UNIT:KIND:ADDR=V1,V2",
                   help="override values; KIND is co, di, hr or ir")
    return p.parse_args()


def start_socat(link):
    """Starts a socat pty pair that dies with this process; returns (process, slave end)."""
    slave = link + ".slave"
    for path in (link, slave):
        if os.path.lexists(path):
            os.unlink(path)

    def die_with_parent():
        libc = ctypes.CDLL("libc.so.6", use_errno=True)
        libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG

    proc = subprocess.Popen(
        # ignoreeof: the pair outlives a master that closes its end and opens it again.
        ["socat", f"pty,raw,echo=0,ignoreeof,link={link}",
         f"pty,raw,echo=0,ignoreeof,link={slave}"],
        preexec_fn=die_with_parent, stderr=subprocess.DEVNULL)
    for _ in range(500):
        if os.path.exists(link) and os.path.exists(slave):
            return proc, slave
        time.sleep(0.01)
    proc.kill()
    sys.exit("socat made no pty pair")


def initial_values(unit):
    return {
        "co": [1 if i % 3 == 0 else 0 for i in range(SIZE)],
        "di": [1 if i % 2 == 1 else 0 for i in range(SIZE)],
        "hr": [(unit * 100 + i) & 0xFFFF for i in range(SIZE)],
        "ir": [(unit * 100 + i + 7) & 0xFFFF for i in range(SIZE)],
    }


def apply_overrides(values, overrides):
    for item in overrides:
        head, _, data = item.partition("=")
        unit, kind, addr = head.split(":")
        if int(unit) in values:
            for k, v in enumerate(data.split(",")):
                values[int(unit)][kind][int(addr) + k] = int(v, 0) & 0xFFFF


def serve_pymodbus(port, args, values, ready):
    import asyncio

    from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                    ModbusSlaveContext)
    from pymodbus.server.async_io import ModbusSerialServer
    from pymodbus.transaction import ModbusRtuFramer

    slaves = {}
    for unit, v in values.items():
        ctx = ModbusSlaveContext(
            co=ModbusSequentialDataBlock(0, v["co"]), di=ModbusSequentialDataBlock(0, v["di"]),
            hr=ModbusSequentialDataBlock(0, v["hr"]), ir=ModbusSequentialDataBlock(0, v["ir"]),
            zero_mode=True)
        ctx.reportSlaveIdData = bytes([unit] + [k & 0xFF for k in range(1, args.id_length)])
        slaves[unit] = ctx
    context = ModbusServerContext(slaves=slaves, single=False)

    async def run():
        server = ModbusSerialServer(context, ModbusRtuFramer, port=port, baudrate=args.baud,
                                    bytesize=8, parity="N", stopbits=1, timeout=0.005,
                                    ignore_missing_slaves=True,
                                    broadcast_enable=args.broadcast)
        await server.start()  # the port is open once this returns
        ready()
        while True:
            await asyncio.sleep(3600)

    asyncio.run(run())


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def bad_crc_reply(req):
    """A reply of the right length for `req` whose CRC is off by every bit."""
    unit, fn = req[0], req[1]
    if fn in (1, 2, 3, 4) and len(req) >= 6:
        count = (req[4] << 8) | req[5]
        n = (count + 7) // 8 if fn in (1, 2) else 2 * count
        body = bytes([unit, fn, n & 0xFF]) + bytes(n)
    elif fn in (5, 6):
        body = bytes(req[:6])
    elif fn == 16:
        body = bytes(req[:6])
    elif fn == 17:
        body = bytes([unit, fn, 2, unit, 0xFF])
    else:
        body = bytes([unit, fn | 0x80, 1])
    good = with_crc(body)
    return good[:-2] + bytes(b ^ 0xFF for b in good[-2:])


def with_crc(body):
    crc = crc16(body)
    return body + bytes([crc & 0xFF, crc >> 8])


def holding_reply(req, values):
    """The correct answer to a function 03 request of a served unit, or None."""
    if len(req) != 8 or req[1] != 3 or req[0] not in values or with_crc(req[:6]) != req:
        return None
    start, count = (req[2] << 8) | req[3], (req[4] << 8) | req[5]
    regs = values[req[0]]["hr"][start:start + count]
    if count < 1 or len(regs) != count:
        return None
    return with_crc(bytes([req[0], 3, 2 * count]) + b"".join(v.to_bytes(2, "big") for v in regs))


def serve_raw(port, args, values, ready):
    import serial
    line = serial.Serial(port, args.baud, timeout=0.01)
    ready()
    frame = b""
    while True:
        chunk = line.read(256)
        if chunk:
            frame += chunk
            continue
        if frame and args.mode == "silent":
            print(f"HEARD {frame.hex()}", flush=True)
        if frame and args.mode == "badcrc":
            line.write(bad_crc_reply(frame))
        reply = holding_reply(frame, values) if args.mode == "dribble" else None
        for b in reply or b"":
            line.write(bytes([b]))
            line.flush()
            time.sleep(args.gap_ms / 1000)
        frame = b""


def main():
    args = parse_args()
    units = args.unit or [1]
    values = {u: initial_values(u) for u in units}
    apply_overrides(values, args.set)
    socat = None
    port = args.port
    if args.pty:
        socat, port = start_socat(args.pty)
    if not port:
        sys.exit("give --port or --pty")

    def stop(*_):
        if socat:
            socat.kill()
            socat.wait()
        os._exit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    def ready():
        print(f"READY {args.pty or port}", flush=True)

    try:
        if args.mode == "normal":
            serve_pymodbus(port, args, values, ready)
        else:
            serve_raw(port, args, values, ready)
    finally:
        stop()


if __name__ == "__main__":
    main()
