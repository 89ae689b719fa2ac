#!/usr/bin/python3
"""Writes the garden site's PDF documents under assets/site/quillo/: one per QR sign of the
garden (assets/garden/qrsigns*.json) with its plants' names, texts and photos from the garden
file, and the terms of use and the privacy policy.

usage: site_documents.py

The files are made with ReportLab in its invariant mode, so a run gives the same bytes again.
"""

import io
import json
import os

from PIL import Image as PilImage
from reportlab import rl_config
from reportlab.lib import colors
from reportlab.lib.enums import TA_CENTER
from reportlab.lib.pagesizes import A4
from reportlab.lib.styles import ParagraphStyle
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.platypus import Image, KeepTogether, Paragraph, SimpleDocTemplate, Spacer

rl_config.invariant = 1

HERE = os.path.dirname(os.path.abspath(__file__))
GARDEN = os.path.join(HERE, "..", "assets", "garden")
OUT = os.path.join(HERE, "..", "assets", "site", "quillo")
FONTS = "/usr/share/fonts/truetype/dejavu"
LEAF = colors.HexColor("#2f6b3a")
MUTED = colors.HexColor("#5d6b5f")

for name, file in [("Sans", "DejaVuSans.ttf"), ("Sans-Bold", "DejaVuSans-Bold.ttf"),
                   ("Sans-Oblique", "DejaVuSans-Oblique.ttf"), ("Serif", "DejaVuSerif.ttf")]:
    pdfmetrics.registerFont(TTFont(name, os.path.join(FONTS, file)))

STYLES = {
    "title": ParagraphStyle("title", fontName="Sans-Bold", fontSize=22, leading=27, textColor=LEAF, spaceAfter=4),
    "kicker": ParagraphStyle("kicker", fontName="Sans", fontSize=10, leading=13, textColor=MUTED, spaceAfter=10),
    "lead": ParagraphStyle("lead", fontName="Serif", fontSize=11.5, leading=16, spaceAfter=12),
    "plant": ParagraphStyle("plant", fontName="Sans-Bold", fontSize=14, leading=18, textColor=LEAF, spaceBefore=8),
    "latin": ParagraphStyle("latin", fontName="Sans-Oblique", fontSize=10.5, leading=14, textColor=MUTED,
                            spaceAfter=6),
    "short": ParagraphStyle("short", fontName="Sans-Bold", fontSize=10.5, leading=15, spaceAfter=4),
    "body": ParagraphStyle("body", fontName="Serif", fontSize=10.5, leading=15, spaceAfter=8),
    "heading": ParagraphStyle("heading", fontName="Sans-Bold", fontSize=13, leading=17, textColor=LEAF,
                              spaceBefore=10, spaceAfter=4),
    "foot": ParagraphStyle("foot", fontName="Sans", fontSize=8.5, leading=11, textColor=MUTED, alignment=TA_CENTER),
}

# The plants each sign speaks about: a category of the garden, or a theme across categories.
SIGNS = {
    "welcome-map.pdf": ("map", "Welcome to the Anthemion Botanical Garden. The plan below shows the garden's six "
                        "collections; each has its own sign with a code to scan. Here is one plant to look for in "
                        "each of them."),
    "arboretum-trail.pdf": ("Arboretum", "The arboretum gathers trees from three continents, from one of the oldest "
                            "kinds of tree on Earth to the plane trees of Greek village squares."),
    "mediterranean-garden.pdf": ("Mediterranean Garden", "Plants of hot, dry summers and mild wet winters: the "
                                 "aromatic shrubs and trees of the hillsides around us."),
    "rose-garden.pdf": ("Flower Garden", "The round rose garden and its borders, planted for colour and scent from "
                        "the first tulips of spring to the last sunflowers of autumn."),
    "water-garden.pdf": ("Water Garden", "The pond, its island and its margins: plants that grow in water, at its "
                         "edge or with their roots always wet."),
    "tropical-glasshouse.pdf": ("Tropical Glasshouse", "Inside the glasshouse the air is kept warm and humid all "
                                "year for plants of the rainforests and tropical coasts."),
    "desert-house.pdf": ("Desert House", "Plants of the world's deserts, each with its own way of storing water "
                         "and surviving the heat."),
    "pollinators.pdf": (["English Lavender", "Rosemary", "Sunflower", "Dog Rose", "Cretan Rock Rose", "Judas Tree"],
                        "Bees, bumblebees, butterflies and hoverflies visit these plants. Stand still for a minute "
                        "beside one of them on a sunny day and count the visitors."),
    "plants-of-the-bible.pdf": (["Olive", "Cedar of Lebanon", "Papyrus", "Weeping Willow", "Judas Tree",
                                 "Common Bulrush"],
                                "Plants named in the Bible and the stories told about them, all growing in the "
                                "garden today."),
    "living-fossils.pdf": (["Maidenhair Tree", "Southern Magnolia", "Sacred Lotus", "White Water Lily"],
                           "These plants belong to lineages that have changed little for tens or hundreds of "
                           "millions of years."),
    "water-wise-gardening.pdf": (["Olive", "Rosemary", "English Lavender", "Cretan Rock Rose", "Century Plant",
                                  "Aloe Vera", "Prickly Pear", "Jade Plant"],
                                 "A garden can be beautiful with little water. These plants need no watering once "
                                 "they are established, even through a Greek summer."),
    "tree-trail-2025.pdf": (["Maidenhair Tree", "Oriental Plane", "Cedar of Lebanon", "Southern Magnolia",
                             "Japanese Maple", "Judas Tree", "Olive", "Weeping Willow"],
                            "The 2025 tree trail leads from the entrance through the arboretum to the pond. Follow "
                            "the green posts; each tree has its number on the post beside it."),
}

TERMS = [
    ("Terms of use", None),
    ("Anthemion Botanical Garden · the garden app and web site", "kicker"),
    ("These terms apply to the garden's app and web site, to visitor accounts and to bookings of tours and "
     "events made through them. By registering or booking you accept them.", "lead"),
    ("Your account", "heading"),
    ("You may register one account for yourself with a valid e-mail address. Keep your password to yourself; "
     "you are responsible for what is done with your account. You can delete your account in the app at any time "
     "unless a booking of yours is still to come: cancel it first, or ask us at the visitor centre.", "body"),
    ("Bookings", "heading"),
    ("A booked tour holds your place until its start. Please come to the visitor centre ten minutes before. "
     "Tours run in light rain; in a storm we call them off and tell you by e-mail. Tickets for entry to the garden "
     "are separate from tour bookings.", "body"),
    ("In the garden", "heading"),
    ("Stay on the paths and lawns, do not pick plants or take cuttings, keep dogs on a lead and take your litter "
     "home. Some plants of the garden are poisonous or have spines; their signs say so. Children must be "
     "accompanied by an adult.", "body"),
    ("Content", "heading"),
    ("Texts and photographs of the app, the signs and this site belong to the garden. You may use them for "
     "personal, non-commercial purposes and for teaching, naming the garden as the source.", "body"),
    ("Changes and contact", "heading"),
    ("We may change these terms; the current version is always at this address. Questions: the visitor centre, "
     "or info@anthemiongarden.gr.", "body"),
]

PRIVACY = [
    ("Privacy policy", None),
    ("Anthemion Botanical Garden · how we handle your data", "kicker"),
    ("We keep only what we need to run your account and your bookings, and we never sell or share it for "
     "advertising.", "lead"),
    ("What we keep", "heading"),
    ("For an account: your name, e-mail address, phone number and its country, and your password as a one-way "
     "hash that nobody can read back. For a booking: the tour, its date and time and its status.", "body"),
    ("What the app keeps on your phone", "heading"),
    ("Your e-mail address and password in the phone's protected storage, so that you stay signed in, and your "
     "settings for beacons, vibration and sounds. The app uses Bluetooth, the camera and your location only "
     "while you use the garden map, to show the plants near you, read the codes on signs and show where you "
     "are; none of this leaves your phone.", "body"),
    ("Sign-in links", "heading"),
    ("Pages of bookings open with a sign-in link that is valid for one hour. We do not keep a record of the "
     "pages you visit.", "body"),
    ("How long and your rights", "heading"),
    ("We keep your account until you delete it, and past bookings for one year for our accounts. You may ask "
     "us for a copy of your data, its correction or its deletion at privacy@anthemiongarden.gr. You may also "
     "complain to the Hellenic Data Protection Authority.", "body"),
]


def load(name):
    with open(os.path.join(GARDEN, name), encoding="utf-8") as f:
        return json.load(f)


def picture(path, width_mm):
    """A photo scaled down for print, re-encoded with fixed settings so the bytes repeat."""
    image = PilImage.open(path).convert("RGB")
    pixels = 560
    image = image.resize((pixels, round(image.height * pixels / image.width)), PilImage.LANCZOS)
    data = io.BytesIO()
    image.save(data, "JPEG", quality=78, optimize=True)
    data.seek(0)
    width = width_mm * mm
    return Image(data, width=width, height=width * image.height / image.width)


def footer(canvas, doc):
    canvas.saveState()
    canvas.setFont("Sans", 8)
    canvas.setFillColor(MUTED)
    canvas.drawCentredString(A4[0] / 2, 12 * mm, "Anthemion Botanical Garden · anthemiongarden.gr · page %d" % doc.page)
    canvas.restoreState()


def write(file, title, story):
    os.makedirs(os.path.dirname(file), exist_ok=True)
    doc = SimpleDocTemplate(file, pagesize=A4, leftMargin=18 * mm, rightMargin=18 * mm, topMargin=16 * mm,
                            bottomMargin=20 * mm, title=title, author="Anthemion Botanical Garden",
                            subject=title, creator="tools/site_documents.py")
    doc.build(story, onFirstPage=footer, onLaterPages=footer)


def plant_story(poi):
    photo = os.path.join(GARDEN, "photos", poi["photos"][0]) if poi.get("photos") else None
    block = [Paragraph(poi["title"], STYLES["plant"]), Paragraph(poi["subtitle"], STYLES["latin"])]
    if photo and os.path.exists(photo):
        block += [picture(photo, 120), Spacer(1, 4 * mm)]
    block.append(Paragraph(poi["shortdescription"], STYLES["short"]))
    return [KeepTogether(block), Paragraph(poi["longdescription"], STYLES["body"])]


def sign_pdf(sign, garden):
    what, lead = SIGNS[sign["pdf"]]
    pois = {poi["title"]: poi for category in garden["categories"] for poi in category["pois"]}
    story = [Paragraph(sign["name"], STYLES["title"]),
             Paragraph("Anthemion Botanical Garden · sign " + sign["qrcode"].split("/")[-1], STYLES["kicker"]),
             Paragraph(lead, STYLES["lead"])]
    if what == "map":
        story += [picture(os.path.join(GARDEN, "map.png"), 174), Spacer(1, 4 * mm)]
        chosen = [category["pois"][0] for category in garden["categories"]]
    elif isinstance(what, str):
        chosen = next(c for c in garden["categories"] if c["name"] == what)["pois"]
    else:
        chosen = [pois[title] for title in what]
    for poi in chosen:
        story += plant_story(poi)
    write(os.path.join(OUT, "signs", "pdf", sign["pdf"]), sign["name"], story)


def text_pdf(name, parts):
    story = []
    for text, style in parts:
        story.append(Paragraph(text, STYLES[style or "title"]))
    write(os.path.join(OUT, name), parts[0][0], story)


def main():
    garden = load("garden.json")
    for file in ("qrsigns.json", "qrsigns_new25.json"):
        for sign in load(file)["signs"]:
            sign_pdf(sign, garden)
    text_pdf("terms.pdf", TERMS)
    text_pdf("privacy.pdf", PRIVACY)


if __name__ == "__main__":
    main()
