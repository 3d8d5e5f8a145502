#!/usr/bin/env python3
"""Writes the JSON twins of a large synthetic master-data set for the holder benchmark.

Usage: gen_masterdata_bench_set.py SAMPLE_JSON_DIR OUT_DIR

The big tables are made here (2,000 cards with details, 20 levels x 5 rarities, 20,000 text rows,
500 dialogs, 3,000 sounds, 1,000 notices); the small tables are the sample set's own. The output
is the same on every run.
"""
import json
import os
import shutil
import sys

SMALL = ["player_ranks", "league", "battle_reward", "chests", "shop_cards", "shop_golds", "shop_gems",
         "shop_chests", "shop_packs", "donation_limits", "donation_const", "guild_const", "mission_stages",
         "ranking_schedules", "tips"]
RARITIES = ["Normal", "Rare", "SuperRare", "UltraRare", "Collaboration"]
TYPES = ["UnitGround", "UnitAir", "Building", "Spell"]


def write(out_dir, stem, rows):
    with open(os.path.join(out_dir, stem + ".json"), "w", encoding="utf-8") as f:
        json.dump({"list": rows}, f, ensure_ascii=False)


def main():
    samples, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    for stem in SMALL:
        shutil.copyfile(os.path.join(samples, stem + ".json"), os.path.join(out_dir, stem + ".json"))

    cards, details = [], []
    for i in range(2000):
        cards.append({
            "card_id": i + 1, "cost": 1 + i % 9, "rarity_id": RARITIES[i % 5], "type": TYPES[i % 4],
            "attack_target": "Ground", "hit_point": 300 + i, "damage": 50 + i % 200, "tower_damage": 40 + i % 100,
            "second_to_fire": 2048, "second_per_cycle": 4915, "move_speed": "Normal", "size": "Normal",
            "fire_range": 1 + i % 6, "placement_time": 4096, "sortie_count": 1 + i % 3, "weight": "Normal",
            "league": i % 5, "is_display": i % 7 != 0, "dev_unit_name": "Unit%04d" % i,
            "dev_card_name": "Card%04d" % i, "first_special_effect": "Stun", "first_special_effect_initial_value": i,
        })
        details.append({
            "card_id": i + 1, "card_detail_first_parameter_name": "Hit points",
            "card_detail_first_parameter_star_count": 1 + i % 5, "card_detail_second_parameter_name": "Damage",
            "card_detail_second_parameter_star_count": 2.5, "card_detail_first_motion_name": "Walk",
            "card_detail_second_motion_name": "Attack", "card_detail_third_motion_name": "Die",
        })
    write(out_dir, "cards", cards)
    write(out_dir, "card_detail", details)
    write(out_dir, "card_level", [{"card_level": l, "card_quantity": l * l, "hit_point_magnification": 4096 + l * 410,
                                   "damage_magnification": 4096 + l * 410} for l in range(1, 21)])
    write(out_dir, "card_level_rarity", [{"card_level": l, "rarity_id": r, "gold_quantity": l * 100 * (i + 1),
                                          "experience": l * 4 * (i + 1)}
                                         for i, r in enumerate(RARITIES) for l in range(1, 21)])
    write(out_dir, "localize", [{"key": "Text_%05d" % i, "ja": "テキスト%05d の説明文" % i,
                                 "en": "Description of text %05d" % i} for i in range(20000)])
    write(out_dir, "dialog", [{"key": "Dialog_%03d" % i, "type": "Confirm" if i % 2 else "Approve",
                               "is_error": i % 5 == 0, "title_ja": "タイトル%d" % i, "text_ja": "本文 {0} %d" % i,
                               "button1_ja": "はい", "button2_ja": "いいえ", "title_en": "Title %d" % i,
                               "text_en": "Body {0} %d" % i, "button1_en": "Yes", "button2_en": "No"}
                              for i in range(500)])
    write(out_dir, "audioid_list", [{"audio_id": "se_%04d" % i, "audio_clip": "clip_%04d" % i, "audio_volume": 0.8,
                                     "audio_ratio": 100, "audio_count": 1 + i % 3, "audio_mode": i % 2}
                                    for i in range(3000)])
    notices = []
    for i in range(1000):
        notices.append({"locale": ["ja", "en"][i % 2], "os": 1 + i % 3, "title": "Notice %d" % i,
                        "description": "Notice text %d, with a few more words to read." % i,
                        "link": "https://example.invalid/notice/%d" % i if i % 4 == 0 else "",
                        "start_datetime": "2026-%02d-%02d 00:00:00" % (1 + i % 12, 1 + i % 28),
                        "end_datetime": "2027-%02d-%02d 12:00:00" % (1 + i % 12, 1 + i % 28)})
    write(out_dir, "information", notices)


if __name__ == "__main__":
    main()
