"""Stands in for the model providers on 127.0.0.1; LLMPeer.h says what it serves and checks.

Arguments: its folder, the key it expects ("-" for none), and perhaps a certificate. Prints its port, then serves
until its input ends. Every request is logged to "log" as one JSON line: method, path, headers and body. A request
that breaks the provider's documented form is refused with 400 and the reason as the provider's error message.
"""

import base64
import http.server
import json
import pathlib
import ssl
import sys
import threading
import time
import urllib.parse

folder = pathlib.Path(sys.argv[1])
KEY = "" if sys.argv[2] == "-" else sys.argv[2]
lock = threading.Lock()
spaces = {}
flaky = {}


class Refused(Exception):
    pass


def check(condition, reason):
    if not condition:
        raise Refused(reason)


def vector(text, dimension=4):
    """The embedding of a text: its length, its count of the letter a, then ones and halves."""
    return [float(len(text)), float(text.count("a"))] + [1.0 if i % 2 == 0 else 0.5 for i in range(dimension - 2)]


def check_schema(schema, where):
    check(isinstance(schema, dict) and schema.get("type") == "object", f"{where} is not an object schema")


class Provider:
    """The forms of one provider's requests and answers."""

    def __init__(self, handler):
        self.handler = handler

    def check_key(self):
        headers = self.handler.headers
        check("key=" not in self.handler.path, "the key is in the URL")
        if KEY:
            # As a provider does, the refusal quotes what it was sent.
            sent = headers.get("Authorization", "")
            check(sent == "Bearer " + KEY, f"Incorrect API key provided: {sent.removeprefix('Bearer ')}")
        else:
            check("Authorization" not in headers, "a key was sent where none was set")


class OpenAI(Provider):
    roles = {"system", "user", "assistant", "tool"}

    def check_chat(self, body):
        check(isinstance(body.get("model"), str) and body["model"], "model missing")
        messages = body.get("messages")
        check(isinstance(messages, list) and messages, "messages missing")
        for message in messages:
            check(isinstance(message, dict) and message.get("role") in self.roles, "a message has no valid role")
            if message["role"] == "tool":
                check(isinstance(message.get("tool_call_id"), str), "a tool message has no tool_call_id")
        check(messages[-1]["role"] == "user", "the last message is not the user's")
        for tool in body.get("tools", []):
            check(tool.get("type") == "function", "a tool is not a function")
            function = tool.get("function", {})
            check(isinstance(function.get("name"), str), "a tool has no name")
            check_schema(function.get("parameters"), "a tool's parameters")
        if body.get("stream"):
            check(body.get("stream_options") == {"include_usage": True}, "stream_options missing")
        return messages[-1]["content"], [t["function"]["name"] for t in body.get("tools", [])], self.tool_result(messages)

    def tool_result(self, messages):
        for message in messages:
            if message["role"] == "tool":
                return message["tool_call_id"], message.get("content")
        return None

    def answer_chat(self, text, call, stream):
        message = {"role": "assistant", "content": text}
        if call:
            message["tool_calls"] = [{"id": call[0], "type": "function",
                                      "function": {"name": call[1], "arguments": json.dumps(call[2])}}]
        usage = {"prompt_tokens": 7, "completion_tokens": 5, "total_tokens": 12}
        if not stream:
            return {"id": "chatcmpl-1", "object": "chat.completion", "model": "m",
                    "choices": [{"index": 0, "message": message, "finish_reason": "tool_calls" if call else "stop"}],
                    "usage": usage}
        events = [{"choices": [{"index": 0, "delta": {"content": word}}]} for word in words(text)]
        if call:
            events.append({"choices": [{"index": 0, "delta": {"tool_calls": [
                {"index": 0, "id": call[0], "function": {"name": call[1], "arguments": ""}}]}}]})
            arguments = json.dumps(call[2])
            events.append({"choices": [{"index": 0, "delta": {"tool_calls": [
                {"index": 0, "function": {"arguments": arguments[:5]}}]}}]})
            events.append({"choices": [{"index": 0, "delta": {"tool_calls": [
                {"index": 0, "function": {"arguments": arguments[5:]}}]}}]})
        events.append({"choices": [{"index": 0, "delta": {}, "finish_reason": "stop"}]})
        events.append({"choices": [], "usage": usage})
        return [(None, event) for event in events] + [(None, "[DONE]")]

    def check_embed(self, body):
        check(isinstance(body.get("model"), str), "model missing")
        inputs = body.get("input")
        check(isinstance(inputs, list) and all(isinstance(i, str) for i in inputs), "input is not a list of texts")
        return inputs

    def answer_embed(self, vectors):
        return {"object": "list", "data": [{"object": "embedding", "index": i, "embedding": v}
                                           for i, v in enumerate(vectors)],
                "usage": {"prompt_tokens": 3 * len(vectors), "total_tokens": 3 * len(vectors)}}


class Anthropic(Provider):
    def check_key(self):
        headers = self.handler.headers
        check(headers.get("x-api-key") == KEY, "the key is not in x-api-key")
        check(headers.get("anthropic-version"), "anthropic-version missing")
        check("Authorization" not in headers, "the key went as a bearer token")

    def check_chat(self, body):
        check(isinstance(body.get("model"), str), "model missing")
        check(isinstance(body.get("max_tokens"), int), "max_tokens missing")
        messages = body.get("messages")
        check(isinstance(messages, list) and messages, "messages missing")
        check(messages[0].get("role") == "user", "the first message is not the user's")
        for message in messages:
            check(message.get("role") in {"user", "assistant"}, "a message has no valid role")
        check("system" not in [m["role"] for m in messages], "a system message among the messages")
        for tool in body.get("tools", []):
            check(isinstance(tool.get("name"), str), "a tool has no name")
            check_schema(tool.get("input_schema"), "a tool's input_schema")
        if body.get("tools"):
            check("tool_use" in body.get("system", ""), "the system prompt does not ask for tool_use blocks")
        last = messages[-1]["content"]
        return last, [t["name"] for t in body.get("tools", [])], self.tool_result(messages)

    def tool_result(self, messages):
        for message in messages:
            content = message["content"]
            if isinstance(content, list) and content and content[0].get("type") == "tool_result":
                return content[0]["tool_use_id"], content[0].get("content")
        return None

    def answer_chat(self, text, call, stream):
        content = [{"type": "text", "text": text}] if text else []
        if call:
            content.append({"type": "tool_use", "id": call[0], "name": call[1], "input": call[2]})
        if not stream:
            return {"id": "msg_1", "type": "message", "role": "assistant", "content": content,
                    "stop_reason": "tool_use" if call else "end_turn",
                    "usage": {"input_tokens": 7, "output_tokens": 5}}
        events = [("message_start", {"type": "message_start", "message": {"usage": {"input_tokens": 7}}})]
        if text:
            events.append(("content_block_start", {"type": "content_block_start", "index": 0,
                                                   "content_block": {"type": "text", "text": ""}}))
            for word in words(text):
                events.append(("content_block_delta", {"type": "content_block_delta", "index": 0,
                                                       "delta": {"type": "text_delta", "text": word}}))
            events.append(("content_block_stop", {"type": "content_block_stop", "index": 0}))
        if call:
            events.append(("content_block_start", {"type": "content_block_start", "index": 1, "content_block": {
                "type": "tool_use", "id": call[0], "name": call[1], "input": {}}}))
            arguments = json.dumps(call[2])
            for piece in (arguments[:4], arguments[4:]):
                events.append(("content_block_delta", {"type": "content_block_delta", "index": 1,
                                                       "delta": {"type": "input_json_delta", "partial_json": piece}}))
        events.append(("message_delta", {"type": "message_delta", "delta": {"stop_reason": "end_turn"},
                                         "usage": {"output_tokens": 5}}))
        events.append(("message_stop", {"type": "message_stop"}))
        return events


class Cohere(Provider):
    def check_chat(self, body):
        check(isinstance(body.get("model"), str), "model missing")
        messages = body.get("messages")
        check(isinstance(messages, list) and messages, "messages missing")
        for message in messages:
            check(message.get("role") in {"system", "user", "assistant", "tool"}, "a message has no valid role")
        check(isinstance(body.get("stream"), bool), "stream is not a boolean")
        for tool in body.get("tools", []):
            check(tool.get("type") == "function", "a tool is not a function")
            check_schema(tool.get("function", {}).get("parameters"), "a tool's parameters")
        result = None
        for message in messages:
            if message["role"] == "tool":
                result = (message["tool_call_id"], message.get("content"))
        return messages[-1]["content"], [t["function"]["name"] for t in body.get("tools", [])], result

    def answer_chat(self, text, call, stream):
        message = {"role": "assistant", "content": [{"type": "text", "text": text}] if text else []}
        if call:
            message["tool_plan"] = "I will call the tool."
            message["tool_calls"] = [{"id": call[0], "type": "function",
                                      "function": {"name": call[1], "arguments": json.dumps(call[2])}}]
        usage = {"billed_units": {"input_tokens": 7, "output_tokens": 5}}
        if not stream:
            return {"id": "c1", "message": message, "finish_reason": "TOOL_CALL" if call else "COMPLETE",
                    "usage": usage}
        events = [("message-start", {"type": "message-start", "delta": {"message": {"role": "assistant"}}})]
        for word in words(text):
            events.append(("content-delta", {"type": "content-delta", "index": 0,
                                             "delta": {"message": {"content": {"text": word}}}}))
        if call:
            events.append(("tool-call-start", {"type": "tool-call-start", "index": 0, "delta": {"message": {
                "tool_calls": {"id": call[0], "type": "function",
                               "function": {"name": call[1], "arguments": ""}}}}}))
            events.append(("tool-call-delta", {"type": "tool-call-delta", "index": 0, "delta": {"message": {
                "tool_calls": {"function": {"arguments": json.dumps(call[2])}}}}}))
            events.append(("tool-call-end", {"type": "tool-call-end", "index": 0}))
        events.append(("message-end", {"type": "message-end", "delta": {"finish_reason": "COMPLETE",
                                                                        "usage": usage}}))
        return events

    def check_embed(self, body):
        check(isinstance(body.get("model"), str), "model missing")
        check(body.get("embedding_types") == ["float"], "embedding_types is not float")
        check(body.get("input_type") in {"search_document", "search_query", "image"}, "input_type missing")
        if body["input_type"] == "image":
            inputs = body.get("images")
            check(isinstance(inputs, list) and all(isinstance(i, str) and i.startswith("data:image/") and
                                                   ";base64," in i for i in inputs), "images are not data URLs")
            check("texts" not in body, "texts and images together")
            return inputs
        inputs = body.get("texts")
        check(isinstance(inputs, list), "texts missing")
        return inputs

    def answer_embed(self, vectors):
        return {"id": "e1", "embeddings": {"float": vectors}, "meta": {"billed_units": {"input_tokens": 9}}}


class Google(Provider):
    def check_key(self):
        check("key=" not in self.handler.path, "the key is in the URL")
        check(self.handler.headers.get("x-goog-api-key") == KEY, "the key is not in x-goog-api-key")

    def check_chat(self, body):
        contents = body.get("contents")
        check(isinstance(contents, list) and contents, "contents missing")
        result = None
        for content in contents:
            check(content.get("role") in {"user", "model"}, "a content has no valid role")
            check(isinstance(content.get("parts"), list), "a content has no parts")
            for part in content["parts"]:
                if "functionResponse" in part:
                    result = (part["functionResponse"]["name"], part["functionResponse"]["response"])
        if "systemInstruction" in body:
            check(isinstance(body["systemInstruction"].get("parts"), list), "systemInstruction has no parts")
        names = []
        for tool in body.get("tools", []):
            for declaration in tool.get("functionDeclarations", []):
                check(isinstance(declaration.get("name"), str), "a declaration has no name")
                check_schema(declaration.get("parameters"), "a declaration's parameters")
                names.append(declaration["name"])
        return "".join(part.get("text", "") for part in contents[-1]["parts"]), names, result

    def answer_chat(self, text, call, stream):
        parts = [{"text": text}] if text else []
        if call:
            parts.append({"functionCall": {"name": call[1], "args": call[2]}})
        usage = {"promptTokenCount": 7, "candidatesTokenCount": 5, "totalTokenCount": 12}
        if not stream:
            return {"candidates": [{"content": {"role": "model", "parts": parts}, "finishReason": "STOP"}],
                    "usageMetadata": usage}
        events = [(None, {"candidates": [{"content": {"role": "model", "parts": [{"text": word}]}}]})
                  for word in words(text)]
        if call:
            events.append((None, {"candidates": [{"content": {"role": "model", "parts": parts[-1:]}}]}))
        events.append((None, {"candidates": [{"content": {"role": "model", "parts": []}, "finishReason": "STOP"}],
                              "usageMetadata": usage}))
        return events

    def check_embed(self, body):
        requests = body.get("requests")
        check(isinstance(requests, list) and requests, "requests missing")
        inputs = []
        for request in requests:
            check(request.get("model", "").startswith("models/"), "a request's model is not models/...")
            inputs.append(request["content"]["parts"][0]["text"])
        return inputs

    def answer_embed(self, vectors):
        return {"embeddings": [{"values": v} for v in vectors]}


def find_image(body):
    """The picture of the last message, in any provider's form, as (media type, bytes), else None."""
    last = (body.get("messages") or body.get("contents") or [{}])[-1]
    blocks = last.get("content") if isinstance(last.get("content"), list) else last.get("parts", [])
    for block in blocks if isinstance(blocks, list) else []:
        if block.get("type") == "image_url":
            url = block["image_url"]["url"]
            check(url.startswith("data:image/") and ";base64," in url, "the image is not a data URL")
            media, data = url[len("data:"):].split(";base64,")
            return media, base64.b64decode(data, validate=True)
        if block.get("type") == "image":
            source = block["source"]
            check(source.get("type") == "base64", "the image source is not base64")
            return source["media_type"], base64.b64decode(source["data"], validate=True)
        if "inline_data" in block:
            return block["inline_data"]["mime_type"], base64.b64decode(block["inline_data"]["data"], validate=True)
    return None


def words(text):
    pieces = text.split(" ")
    return [piece + (" " if i < len(pieces) - 1 else "") for i, piece in enumerate(pieces)]


MEBIBYTE = 1 << 20
# Answers that never end are cut here, so that a client without bounds ends too.
HOSTILE_CAP = 256 * MEBIBYTE


def serve_big(handler, size):
    """A whole OpenAI answer of that many bytes."""
    head = b'{"choices": [{"index": 0, "message": {"role": "assistant", "content": "'
    tail = b'"}, "finish_reason": "stop"}]}'
    handler.send_response(200)
    handler.send_header("Content-Type", "application/json")
    handler.send_header("Content-Length", str(int(size)))
    handler.send_header("Connection", "close")
    handler.end_headers()
    handler.wfile.write(head)
    write_filler(handler, int(size) - len(head) - len(tail), b"x")
    handler.wfile.write(tail)


def serve_many(handler, argument):
    """An answer of that many values: zeros, or what follows the count."""
    count, _, item = argument.partition(" ")
    handler.send(200, b'{"choices": [' + b",".join([(item or "0").encode()] * int(count)) + b"]}")


def serve_endless(handler, _):
    """The start of an answer, then chunks of it without end."""
    handler.send_response(200)
    handler.send_header("Content-Type", "application/json")
    handler.send_header("Transfer-Encoding", "chunked")
    handler.send_header("Connection", "close")
    handler.end_headers()
    def write_chunk(data):
        handler.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))

    write_chunk(b'{"choices": ')
    chunk = b"x" * (64 * 1024)
    for _ in range(HOSTILE_CAP // len(chunk)):
        write_chunk(chunk)


def serve_error(handler, size):
    """A failure whose message has that many bytes."""
    handler.send(500, b'{"error": {"message": "' + b"E" * int(size) + b'"}}')


def serve_trickle(handler, _):
    """An answer that comes two bytes a second."""
    body = json.dumps({"choices": [{"index": 0, "message": {"role": "assistant", "content": "x" * 1000}}]}).encode()
    handler.send_response(200)
    handler.send_header("Content-Type", "application/json")
    handler.send_header("Content-Length", str(len(body)))
    handler.send_header("Connection", "close")
    handler.end_headers()
    for at in range(0, len(body), 2):
        handler.wfile.write(body[at:at + 2])
        handler.wfile.flush()
        time.sleep(1)


def serve_endless_stream(handler, _):
    """Server-sent events of the word "word " without end, as fast as the client takes them."""
    handler.send_response(200)
    handler.send_header("Content-Type", "text/event-stream")
    handler.send_header("Connection", "close")
    handler.end_headers()
    event = b'data: {"choices": [{"index": 0, "delta": {"content": "word "}}]}\n\n'
    batch = event * 256
    for _ in range(HOSTILE_CAP // len(batch)):
        handler.wfile.write(batch)
        handler.wfile.flush()


def write_filler(handler, size, byte):
    block = byte * MEBIBYTE
    while size > 0:
        handler.wfile.write(block[:size])
        size -= len(block)


def serve_deep(handler, depth):
    """An answer whose choices are arrays nested that deep."""
    handler.send(200, b'{"choices": ' + b"[" * int(depth) + b"]" * int(depth) + b"}")


def serve_calls(handler, arguments, count=1):
    """Calls of the tool get_weather whose arguments are that text, streamed where asked; in Google's form where it is
    asked, each whole in an event of its own, else in OpenAI's."""
    if isinstance(handler.provider, Google):
        parts = [{"functionCall": {"name": "get_weather", "args": json.loads(arguments)}}] * count
        if handler.streaming:
            return handler.send_events([(None, {"candidates": [{"content": {"role": "model", "parts": [part]}}]})
                                        for part in parts] + [(None, {"candidates": [{"content": {
                                            "role": "model", "parts": []}, "finishReason": "STOP"}]})])
        return handler.send(200, {"candidates": [{"content": {"role": "model", "parts": parts},
                                                  "finishReason": "STOP"}]})
    calls = [{"id": f"call_{i}", "type": "function", "function": {"name": "get_weather", "arguments": arguments}}
             for i in range(count)]
    if handler.streaming:
        return handler.send_events([(None, {"choices": [{"index": 0, "delta": {"tool_calls": [
            {"index": i, **call}]}}]}) for i, call in enumerate(calls)] + [(None, "[DONE]")])
    handler.send(200, {"choices": [{"index": 0, "message": {"role": "assistant", "content": "", "tool_calls": calls},
                                    "finish_reason": "tool_calls"}]})


def serve_deep_arguments(handler, depth):
    """A call whose arguments hold arrays nested that deep."""
    serve_calls(handler, '{"city": ' + "[" * int(depth) + "]" * int(depth) + "}")


def serve_many_arguments(handler, argument):
    """Calls whose arguments hold that many empty arrays each: one call, or as many as follow the count."""
    count, _, calls = argument.partition(" ")
    serve_calls(handler, '{"city": [' + ",".join(["[]"] * int(count)) + "]}", int(calls or 1))


def serve_many_text(handler, count):
    """A whole answer whose text is JSON of that many empty arrays."""
    text = "[" + ",".join(["[]"] * int(count)) + "]"
    handler.send(200, {"choices": [{"index": 0, "message": {"role": "assistant", "content": text},
                                    "finish_reason": "stop"}]})


def serve_stream_error(handler, size):
    """A stream that fails in an event of its own, with a message of that many bytes that quotes the key."""
    handler.send_events([(None, {"choices": [{"index": 0, "delta": {"content": "Hello "}}]}),
                         ("error", {"error": {"message": KEY + " " + "E" * int(size)}})])


def unfinished(events):
    """The events of a streamed answer but those that mark its end, as a server sends them that stops early."""
    marks = ("[DONE]", "finish_reason", "finishReason", "stop_reason", "message_stop", "message-end")
    return [(name, data) for name, data in events if not any(mark in json.dumps(data) for mark in marks)]


# A prompt that starts with one of these gets a hostile answer; what follows the marker, up to the last "]", is its
# argument.
HOSTILE = {
    "[big ": serve_big,
    "[many ": serve_many,
    "[endless]": serve_endless,
    "[error ": serve_error,
    "[trickle]": serve_trickle,
    "[endless-stream]": serve_endless_stream,
    "[deep ": serve_deep,
    "[deep-arguments ": serve_deep_arguments,
    "[many-arguments ": serve_many_arguments,
    "[many-text ": serve_many_text,
    "[stream-error ": serve_stream_error,
}

ROUTES = {
    ("v1", "chat/completions"): (OpenAI, "chat"),
    ("v1", "embeddings"): (OpenAI, "embed"),
    ("v1", "messages"): (Anthropic, "chat"),
    ("v2", "chat"): (Cohere, "chat"),
    ("v2", "embed"): (Cohere, "embed"),
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *arguments):
        pass

    def send(self, status, body, headers=None, content_type="application/json"):
        data = body if isinstance(body, bytes) else json.dumps(body).encode()
        self.send_response(status)
        for name, value in {"Content-Type": content_type, "Content-Length": len(data), "Connection": "close",
                            **(headers or {})}.items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def send_events(self, events):
        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream")
        self.send_header("Connection", "close")
        self.end_headers()
        for name, data in events:
            text = data if isinstance(data, str) else json.dumps(data)
            self.wfile.write(((f"event: {name}\n" if name else "") + f"data: {text}\n\n").encode())
            self.wfile.flush()

    def do_POST(self):
        raw = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        path = urllib.parse.urlsplit(self.path).path.lstrip("/")
        with lock, open(folder / "log", "a") as log:
            print(json.dumps({"method": self.command, "path": self.path, "headers": dict(self.headers.items()),
                              "body": raw.decode(errors="replace")}), file=log)
        version, _, rest = path.partition("/")
        try:
            if version == "v1beta" and rest.startswith("models/"):
                model, _, method = rest[len("models/"):].partition(":")
                kind = {"generateContent": "chat", "streamGenerateContent": "chat",
                        "batchEmbedContents": "embed"}.get(method)
                provider = Google(self)
            elif version == "v1" and rest in ("files", "fine_tuning/jobs"):
                return self.serve_fine_tuning(rest, raw)
            elif version == "v1" and rest.startswith("spaces/"):
                return self.serve_space(rest[len("spaces/"):], raw)
            else:
                provider_class, kind = ROUTES.get((version, rest), (None, None))
                provider = provider_class(self) if provider_class else None
            if not provider or not kind:
                return self.send(404, {"error": {"message": f"no such path {self.path}"}})
            provider.check_key()
            check(self.headers.get("Content-Type", "").startswith("application/json"), "Content-Type is not JSON")
            body = json.loads(raw)
            if kind == "embed":
                return self.serve_embed(provider, body)
            return self.serve_chat(provider, body)
        except Refused as refusal:
            return self.send(400, {"error": {"message": str(refusal)}})

    def serve_chat(self, provider, body):
        prompt, tools, result = provider.check_chat(body)
        stream = bool(body.get("stream")) or "streamGenerateContent" in self.path
        if "[whole]" in prompt:
            stream = False  # as a server that cannot stream
        if isinstance(prompt, list):
            prompt = json.dumps(prompt)
        call = None
        if "[slow]" in prompt:
            time.sleep(4)
        for _ in range(3000 if "[gate]" in prompt else 0):
            if (folder / "open").exists():
                break
            time.sleep(0.01)
        self.streaming = stream
        self.provider = provider
        for marker, serve in HOSTILE.items():
            if prompt.startswith(marker):
                return serve(self, prompt[len(marker):].rpartition("]")[0].strip())
        if "[broken]" in prompt:
            return self.send(200, b'{"choices": [{"message": ')
        if "[ratelimit]" in prompt:
            return self.send(429, {"error": {"message": "Rate limit reached"}}, {"Retry-After": "2"})
        if prompt.startswith("[redirect "):
            return self.send(302, b"", {"Location": prompt[len("[redirect "):].split("]")[0]})
        image = find_image(body)
        if image:
            text = f"A picture of {image[0]} in {len(image[1])} bytes"
        elif result:
            text = f"The tool said {json.dumps(result[1])} for {result[0]}"
        elif prompt.startswith("[answer] "):
            text = prompt[len("[answer] "):]
        elif "[unknown-tool]" in prompt:
            text, call = "", ("call_9", "launch_rockets", {})
        elif "[tool]" in prompt:
            check(tools, "a tool call was asked for without tools")
            text, call = "Let me look.", ("call_1", tools[0], {"city": "Paris"})
        elif "[sql]" in prompt and "SQL results:" not in prompt and "given the answer was" not in prompt:
            text = '```sql\nSELECT "Name" FROM "Customers" WHERE "City" = \'London\';\nSELECT 2\n```'
        else:
            text = "Echo: " + prompt
        answer = provider.answer_chat(text, call, stream)
        if stream:
            return self.send_events(unfinished(answer) if "[unfinished]" in prompt else answer)
        self.send(200, answer)

    def serve_embed(self, provider, body):
        inputs = provider.check_embed(body)
        if any("[slow]" in text for text in inputs):
            time.sleep(0.5)
        if any("[ratelimit]" in text for text in inputs):
            return self.send(429, {"error": {"message": "Rate limit reached"}}, {"Retry-After": "2"})
        if any("[fail]" in text for text in inputs):
            return self.send(500, {"error": {"message": "The server failed"}})
        if any("[cut]" in text for text in inputs):
            # The answer's length is told, and the connection closes halfway through it.
            body = json.dumps(provider.answer_embed([vector(text) for text in inputs])).encode()
            self.send_response(200)
            for name, value in {"Content-Type": "application/json", "Content-Length": len(body)}.items():
                self.send_header(name, value)
            self.end_headers()
            self.wfile.write(body[:len(body) // 2])
            self.close_connection = True
            return
        if any("[reduce]" in text for text in inputs):
            return self.send(400, {"error": {"message": "Please reduce your prompt; or completion length."}})
        if any("[flaky]" in text for text in inputs):
            with lock:
                seen = flaky.setdefault(json.dumps(inputs), 0)
                flaky[json.dumps(inputs)] = seen + 1
            if seen < 2:
                return self.send(503, {"error": {"message": "Overloaded"}})
        sized = [text for text in inputs if text.startswith("[dimension ")]
        if sized:
            # Numbers of as many digits as the providers write, in an answer indented as OpenAI's is.
            dimension = int(sized[0][len("[dimension "):].partition("]")[0])
            vectors = [vector(text)[:2] + [-0.012345678] * (dimension - 2) for text in inputs]
            return self.send(200, json.dumps(provider.answer_embed(vectors), indent=2).encode())
        vectors = [vector(text) for text in inputs]
        if any("[ragged]" in text for text in inputs):
            vectors[-1] = vectors[-1] + [0.0]
        if any("[short]" in text for text in inputs):
            vectors = vectors[:-1]
        self.send(200, provider.answer_embed(vectors))

    def serve_space(self, rest, raw):
        """A retrieval service: spaces of documents cut into chunks of words, and the chunks that share most words with
        a query."""
        space, _, operation = rest.partition("/")
        space = urllib.parse.unquote(space)
        try:
            OpenAI(self).check_key()
            check(self.headers.get("Content-Type", "").startswith("application/json"), "Content-Type is not JSON")
            body = json.loads(raw)
            check(isinstance(body, dict), "the body is not an object")
            documents = spaces.setdefault(space, {})
            if operation == "documents":
                check(("text" in body) != ("file" in body), "give one of text and file")
                check(isinstance(body.get("async"), bool), "async is not a boolean")
                size = body.get("tokens_per_chunk", 50)
                check(isinstance(size, int) and size > 0, "tokens_per_chunk is not a positive integer")
                if "text" in body:
                    check(isinstance(body["text"], str), "text is not a string")
                    name, text = "text", body["text"]
                else:
                    upload = body["file"]
                    check(isinstance(upload.get("name"), str) and upload["name"], "the file has no name")
                    check(isinstance(body.get("detect_vertical"), bool), "detect_vertical is not a boolean")
                    name, text = upload["name"], base64.b64decode(upload["content"], validate=True).decode(
                        errors="replace")
                pieces = text.split()
                chunks = [" ".join(pieces[i:i + size]) for i in range(0, len(pieces), size)] or [""]
                document = f"doc-{len(documents) + 1}"
                while document in documents:
                    document += "+"
                documents[document] = (name, chunks)
                return self.send(200, {"document_id": document, "chunks": len(chunks),
                                       "status": "queued" if body["async"] else "ready"})
            if operation == "documents/remove":
                if "document_id" in body:
                    check(body["document_id"] in documents, "no such document")
                    del documents[body["document_id"]]
                    return self.send(200, {"removed": 1})
                removed = len(documents)
                documents.clear()
                return self.send(200, {"removed": removed})
            if operation == "query":
                check(isinstance(body.get("query"), str), "query is not a string")
                check(isinstance(body.get("top_k"), int), "top_k is not an integer")
                wanted = set(body["query"].lower().split())
                scored = [(len(wanted & set(chunk.lower().split())), name, chunk)
                          for name, chunks in documents.values() for chunk in chunks]
                scored = [entry for entry in scored if entry[0] > 0]
                scored.sort(key=lambda entry: -entry[0])
                return self.send(200, {"passages": [{"text": chunk, "document": name}
                                                    for _, name, chunk in scored[:body["top_k"]]]})
            return self.send(404, {"error": {"message": f"no such path {self.path}"}})
        except Refused as refusal:
            return self.send(400, {"error": {"message": str(refusal)}})

    def serve_fine_tuning(self, rest, raw):
        check_key = OpenAI(self)
        try:
            check_key.check_key()
            if rest == "files":
                content_type = self.headers.get("Content-Type", "")
                check(content_type.startswith("multipart/form-data"), "the upload is not multipart")
                check(b'name="purpose"' in raw and b"fine-tune" in raw, "purpose fine-tune missing")
                check(b'name="file"; filename=' in raw, "the file part is missing")
                (folder / "upload.jsonl").write_bytes(raw)
                return self.send(200, {"id": "file-abc123", "object": "file", "purpose": "fine-tune"})
            body = json.loads(raw)
            check(body.get("training_file") == "file-abc123", "training_file is not the uploaded file")
            check(isinstance(body.get("model"), str), "model missing")
            return self.send(200, {"id": "ftjob-1", "object": "fine_tuning.job", "status": "queued",
                                   "model": body["model"]})
        except Refused as refusal:
            return self.send(400, {"error": {"message": str(refusal)}})


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, *arguments):
        if not isinstance(sys.exc_info()[1], OSError):
            super().handle_error(*arguments)


server = Server(("127.0.0.1", 0), Handler)
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
threading.Thread(target=server.serve_forever, daemon=True).start()
print(server.server_port, flush=True)
sys.stdin.read()
