"""A KISS-over-TCP server on 127.0.0.1 for a receiver to connect to: sends
the bytes of a KISS log (its timestamp frames are no beacons and are
passed over by the receiver) to the first client, then holds the
connection open until closed, as a TNC that went quiet does."""

import socket
import threading


class KissFeed:
    def __init__(self, stream: bytes):
        self.stream = stream
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.done = threading.Event()
        self.peer = None
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        try:
            self.peer, _ = self.listener.accept()
            self.peer.sendall(self.stream)
        except OSError:
            return
        self.done.wait()

    def close(self):
        self.done.set()
        for s in (self.peer, self.listener):
            if s is not None:
                try:
                    s.close()
                except OSError:
                    pass
