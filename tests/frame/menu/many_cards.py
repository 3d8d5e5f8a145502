"""Writes the sample card list with 104 more copies of its first normal card (ids 2001..2104)."""
import json
import sys

source, target = sys.argv[1], sys.argv[2]
with open(source, encoding="utf-8") as f:
    data = json.load(f)
cards = data["list"]
normal = next(c for c in cards if c.get("rarity_id") == "Normal" and c.get("is_display"))
for i in range(104):
    copy = dict(normal)
    copy["card_id"] = 2001 + i
    cards.append(copy)
with open(target, "w", encoding="utf-8") as f:
    json.dump(data, f)
