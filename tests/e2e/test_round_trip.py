"""What save-xml writes, create --from reads back."""
import json


def field_data(tessaform, file, layout):
    answer = json.loads(tessaform("request", file, json.dumps({"action": "read", "layouts": layout})).stdout)
    return [record["fieldData"] for record in answer["response"]["data"]]


def test_a_record_text_beyond_ten_million_characters_comes_back(tessaform):
    long = "x" * 10_500_000 + "é"
    tessaform.load("Notes", [["Name", "Note"], ["long", long], ["short", "plain"]])
    tessaform("save-xml", "db.tfp12", "saved.xml", "--records")
    tessaform("create", "made.tfp12", "--from", "saved.xml")
    assert field_data(tessaform, "made.tfp12", "Notes") == [{"Name": "long", "Note": long},
                                                            {"Name": "short", "Note": "plain"}]
