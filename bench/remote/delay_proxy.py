#!/usr/bin/env python3
"""A TCP proxy that holds every byte for a fixed time in each direction:
X clients connect to it as to a remote display, and each round trip costs
twice the delay.  Used by bench/remote.sh only.

    delay_proxy.py SERVER_PORT DELAY_MS

Listens on 127.0.0.1, port 6000 + the first free display number from 50 on,
and prints that display number on its first line once it listens."""
import asyncio
import socket
import sys


async def pipe(reader, writer, delay):
    # Bytes leave in the order they came, each `delay` seconds after it came.
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def send():
        while True:
            due, data = await queue.get()
            if data is None:
                break
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            writer.write(data)
            await writer.drain()
        writer.close()

    sender = asyncio.ensure_future(send())
    try:
        while True:
            data = await reader.read(65536)
            await queue.put((loop.time() + delay, data or None))
            if not data:
                break
    except ConnectionError:
        await queue.put((loop.time(), None))
    await sender


async def main():
    server_port, delay = int(sys.argv[1]), int(sys.argv[2]) / 1000.0

    async def serve(client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection("127.0.0.1", server_port)
        except OSError:
            client_writer.close()
            return
        for w in (client_writer, server_writer):
            w.get_extra_info("socket").setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        await asyncio.gather(pipe(client_reader, server_writer, delay),
                             pipe(server_reader, client_writer, delay), return_exceptions=True)

    for display in range(50, 200):
        try:
            server = await asyncio.start_server(serve, "127.0.0.1", 6000 + display)
        except OSError:
            continue
        print(display, flush=True)
        async with server:
            await server.serve_forever()
    sys.exit("delay_proxy: no free port")


asyncio.run(main())
