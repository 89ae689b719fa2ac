"""The garden's plants and texts: categories, POIs, photo views, beacon settings and QR signs.

Positions are not here: they belong to the plan (garden_plan.py), which draws each plant where
its pin goes.
"""

GARDEN_NAME = "Anthemion Botanical Garden"
SITE_HOST = "anthemiongarden.gr"
BEACON_UUID = "e2c56db5-dffb-48d2-b060-d0f5a71096e0"

# slug, title, subtitle, short description, long description, photo views, beacon distance (m)
CATEGORIES = [
    ("Arboretum", [
        ("ginkgo", "Maidenhair Tree", "Ginkgo biloba",
         "A living fossil: the last survivor of a group of trees that grew alongside the dinosaurs.",
         "Ginkgo is the only living member of a lineage of seed plants more than 200 million years old, "
         "and fossil leaves almost identical to these are found in Jurassic rocks. Its fan-shaped leaves, "
         "with forking parallel veins and often a notch in the middle, turn a clear butter-yellow in "
         "autumn and may all fall within a few days. Trees are either male or female; the fleshy seeds "
         "of female trees smell of rancid butter when ripe, so streets and parks are usually planted "
         "with males. Ginkgo tolerates pollution remarkably well, and several trees in Hiroshima "
         "survived the atomic bomb within two kilometres of the blast and still grow there.",
         ["tree", "leaves", "autumn"], 4.0),
        ("oriental_plane", "Oriental Plane", "Platanus orientalis",
         "The great shade tree of Greek village squares, with bark that flakes away in patches.",
         "Native from the Balkans to Iran, the oriental plane grows wild along streams and rivers and "
         "can live for many centuries, becoming a vast spreading tree. Its deeply cut, hand-shaped "
         "leaves have five to seven lobes, more sharply divided than those of the London plane, a "
         "hybrid between this species and the American sycamore. The bark peels in thin plates, leaving "
         "a camouflage of cream, olive and grey. Bristly fruit balls hang in strings of two to six on "
         "one stalk through the winter. Tradition holds that Hippocrates taught medicine in the shade "
         "of a plane tree on the island of Kos.",
         ["tree", "leaves", "bark"], 4.5),
        ("cedar_of_lebanon", "Cedar of Lebanon", "Cedrus libani",
         "A majestic conifer whose level branches spread in broad, flat tiers.",
         "This cedar is native to the mountains of Lebanon, Syria and southern Turkey, where it grows "
         "at 1,300 to 3,000 metres. Its fragrant, durable timber was prized by the Phoenicians and the "
         "Egyptians and, according to the Bible, used for Solomon's Temple. Young trees are conical, "
         "but with age the crown opens into wide horizontal layers. The short, stiff needles grow in "
         "dense tufts on spur shoots, and the barrel-shaped cones stand upright on the branches, "
         "ripening over about a year and a half before they fall apart on the tree. The cedar is the "
         "emblem on the flag of Lebanon.",
         ["tree", "cones"], 4.5),
        ("southern_magnolia", "Southern Magnolia", "Magnolia grandiflora",
         "An evergreen magnolia with leathery leaves and huge, lemon-scented white flowers.",
         "From the south-eastern United States, this magnolia grows into a broad tree with glossy dark "
         "green leaves that are often covered in rusty brown felt underneath. Its creamy white flowers, "
         "up to 30 centimetres across, open through the summer and have a strong scent of lemon. "
         "Magnolias belong to an ancient branch of the flowering plants and are pollinated mainly by "
         "beetles; their tough flower parts withstand the beetles' chewing. After flowering, cone-like "
         "fruits split open to reveal bright red seeds that dangle on fine threads.",
         ["tree", "flower"], 4.0),
        ("japanese_maple", "Japanese Maple", "Acer palmatum",
         "A graceful small tree with finely cut leaves that turn scarlet in autumn.",
         "Native to Japan, Korea and eastern China, it has been cultivated in Japan for centuries, and "
         "there are now more than a thousand named cultivars, from low mounds with feathery leaves to "
         "small trees with purple foliage. Each leaf has five to nine pointed lobes spread like the "
         "fingers of a hand, which is what palmatum means. Tiny red-purple flowers in spring are "
         "followed by pairs of winged seeds that spin like propellers as they fall. Its thin leaves "
         "scorch in hot afternoon sun and drying wind, so here it grows in the light shade of taller "
         "trees.",
         ["tree", "leaves"], 3.0),
        ("judas_tree", "Judas Tree", "Cercis siliquastrum",
         "In April its bare branches, and even its trunk, are covered in magenta-pink pea flowers.",
         "Native to southern Europe and western Asia, including Greece, it flowers in spring before the "
         "round, heart-shaped leaves unfold. The flowers grow straight out of old branches and the "
         "trunk, a habit botanists call cauliflory. It belongs to the pea family, and its flat purple-"
         "tinted pods hang on the tree long into winter. A legend says that Judas Iscariot hanged "
         "himself from this tree, though the name may simply come from the 'tree of Judea'. The flowers "
         "are edible and taste slightly sour.",
         ["tree", "flowers", "leaves"], 3.5),
    ]),
    ("Mediterranean Garden", [
        ("olive", "Olive", "Olea europaea",
         "The tree of Athena: silver-grey leaves, gnarled trunks and fruit pressed for oil for millennia.",
         "Olives were domesticated in the eastern Mediterranean some 6,000 to 7,000 years ago, and in "
         "myth Athena won Athens by giving its people the first olive tree. The narrow, leathery leaves "
         "are grey-green above and silvery beneath, covered in tiny scales that cut water loss in the "
         "summer drought. Small creamy flowers in late spring are pollinated by the wind. The fruit "
         "ripens from green to black in autumn and winter; raw olives are bitter with oleuropein and "
         "must be cured in brine before they are eaten. Olive trees sprout again from the base after "
         "fire or frost and can live for well over a thousand years.",
         ["tree", "fruit"], 4.0),
        ("greek_strawberry_tree", "Greek Strawberry Tree", "Arbutus andrachne",
         "An evergreen whose thin bark peels away each summer to reveal smooth red-orange wood.",
         "This tree of the eastern Mediterranean grows wild on rocky hillsides in Greece, Turkey and "
         "the Levant. In summer the old bark peels off in thin sheets and leaves a smooth, cool trunk "
         "the colour of cinnamon and coral. Clusters of small white urn-shaped flowers open in spring; "
         "they show its kinship with heathers, which belong to the same family. The round fruits ripen "
         "to orange-red in autumn and are edible but mealy; they are smaller and less warty than those "
         "of the western strawberry tree, Arbutus unedo, with which it often hybridises where the two "
         "meet.",
         ["tree", "fruit"], 3.5),
        ("lavender", "English Lavender", "Lavandula angustifolia",
         "A grey-leaved shrub whose fragrant purple spikes are a magnet for bees.",
         "Despite its common name, this lavender is native to the mountains of the western "
         "Mediterranean, from Spain to Italy. Its narrow grey-green leaves and flower spikes are "
         "covered in tiny glands filled with an aromatic oil, rich in linalool and linalyl acetate, "
         "that is distilled for perfume and soap. It flowers in early and mid summer and is one of the "
         "best plants for bees. Lavender needs full sun and well-drained soil, and a trim after "
         "flowering keeps it compact. The name is usually traced to the Latin lavare, to wash, from its "
         "use in scenting bath water.",
         ["plants", "spikes"], 2.0),
        ("rosemary", "Rosemary", "Salvia rosmarinus",
         "An aromatic evergreen of Mediterranean coasts, now classified as a sage.",
         "Rosemary grows wild on dry hills along the Mediterranean coast; its old name, ros marinus, "
         "means 'dew of the sea'. The needle-like leaves are dark green above and white-woolly beneath, "
         "with rolled edges that reduce water loss. Pale blue two-lipped flowers appear from late winter "
         "into spring and are an important early food for bees. DNA studies showed that rosemary sits "
         "inside the sage genus, and since 2017 botanists have named it Salvia rosmarinus instead of "
         "Rosmarinus officinalis. Since antiquity it has been a symbol of remembrance.",
         ["shrub", "flowers"], 2.0),
        ("cretan_dittany", "Cretan Dittany", "Origanum dictamnus",
         "A woolly-leaved oregano that grows wild only on the cliffs and gorges of Crete.",
         "Dittany is endemic to Crete, where it grows in crevices of limestone cliffs and gorges, and "
         "where men once risked their lives on ropes to gather it. Its round leaves are covered in soft "
         "white-grey hairs, and in summer it bears drooping, hop-like heads of rosy-pink bracts with "
         "small purple-pink flowers. It has been a medicinal herb and tea since antiquity: Aristotle "
         "wrote that wounded wild goats of Crete ate it to drive out arrows, and in Virgil's Aeneid "
         "Venus heals Aeneas with it. Wild plants are protected, and the dittany sold today is grown in "
         "fields on Crete.",
         ["plant", "flowers"], 1.5),
        ("oleander", "Oleander", "Nerium oleander",
         "A tough, long-flowering evergreen shrub; every part of it is highly poisonous.",
         "Oleander is native from the Mediterranean to southern Asia and grows wild along dry stream "
         "beds in Greece, which it lines with pink flowers all summer. Its narrow, leathery leaves grow "
         "in whorls of three, and their breathing pores are sunk in hairy pits on the underside, an "
         "adaptation to drought. The five petals are twisted in the bud like a pinwheel. All parts of "
         "the plant contain cardiac glycosides such as oleandrin, which act on the heart: it must never "
         "be eaten, and the smoke of burning prunings should not be breathed.",
         ["shrub", "flowers"], 3.0),
        ("cretan_rock_rose", "Cretan Rock Rose", "Cistus creticus",
         "Crinkled pink flowers that last a single day, with a fresh crop opening every spring morning.",
         "A low shrub of the maquis and the phrygana, common on Greek hillsides. Each papery, crumpled "
         "pink flower with its boss of yellow stamens opens at dawn and drops its petals by the "
         "afternoon. In warm weather the sticky leaves give off an aromatic resin, labdanum, which "
         "Cretan shepherds once collected by combing it from the beards of goats that browsed the "
         "bushes, and which is still used in perfumery. Rock roses come back strongly after fire, as "
         "the heat cracks their hard-coated seeds and lets them germinate.",
         ["shrub", "flower"], 2.0),
    ]),
    ("Flower Garden", [
        ("damask_rose", "Damask Rose", "Rosa \u00d7 damascena",
         "An old, intensely fragrant rose grown for rose oil and rose water.",
         "The damask rose is an ancient hybrid; DNA studies trace its ancestry to Rosa moschata, Rosa "
         "gallica and Rosa fedtschenkoana. It forms an arching, thorny shrub with grey-green leaves and "
         "bears loose, double pink flowers in early summer. Its petals are distilled for rose oil, above "
         "all in the Rose Valley of Bulgaria and in Turkey and Iran, and it takes several tonnes of "
         "petals to make one kilogram of oil. The rose water left by the distillation flavours sweets "
         "such as loukoumi.",
         ["shrub", "flower"], 2.0),
        ("dog_rose", "Dog Rose", "Rosa canina",
         "The wild rose of hedgerows: simple pale pink flowers in June and scarlet hips in autumn.",
         "Native across Europe, north-west Africa and western Asia, the dog rose scrambles through "
         "hedges on arching stems armed with hooked prickles. Its five-petalled flowers, pale pink to "
         "white, open in early summer and are visited by many kinds of insects. In autumn they ripen "
         "into scarlet hips rich in vitamin C, used for syrup, jam and tea once the hairy seeds are "
         "removed. It is widely used as a rootstock on which garden roses are grafted.",
         ["flower", "hips"], 2.0),
        ("peony", "Common Peony", "Paeonia officinalis",
         "Large, crimson, bowl-shaped flowers in late spring above deeply divided leaves.",
         "A herbaceous perennial of southern Europe that dies back to fleshy roots every winter and can "
         "live for decades in one spot. Its large bowl-shaped flowers, crimson with a boss of golden "
         "stamens in the wild form, open in May, and double forms have been grown in cottage gardens "
         "for centuries. The genus is named after Paeon, physician of the Greek gods, and the plant has "
         "been used in medicine since antiquity. Ants are often seen on the buds, drawn by sugary "
         "nectar; they do no harm, but the buds do not need them to open.",
         ["plant", "flower"], 2.0),
        ("bearded_iris", "Bearded Iris", "Iris germanica",
         "A sword-leaved perennial whose ruffled flowers carry a fuzzy beard on each lower petal.",
         "Iris germanica is an old hybrid of garden origin, long grown around the Mediterranean, and "
         "the ancestor of thousands of tall bearded iris cultivars in almost every colour. It grows "
         "from thick rhizomes that lie on the soil surface and like to be baked by the sun. Each flower "
         "has three upright petals called standards and three drooping ones called falls; the beard of "
         "hairs on each fall guides bees to the nectar, past the pollen. Dried rhizomes of this iris "
         "and of Iris pallida give orris root, which smells of violets and is used in perfume and gin. "
         "The genus is named after Iris, the Greek goddess of the rainbow.",
         ["clump", "flower"], 2.0),
        ("sunflower", "Sunflower", "Helianthus annuus",
         "A towering annual whose 'flower' is really a head of more than a thousand tiny florets.",
         "Sunflowers were domesticated in North America several thousand years ago. What looks like a "
         "single flower is a composite head: yellow ray florets around the edge attract pollinators, "
         "and the hundreds to thousands of disc florets in the centre each make one seed. The florets "
         "sit in interlocking spirals whose numbers are usually neighbouring Fibonacci numbers, such as "
         "34 and 55. Young plants turn their buds to follow the sun from east to west each day and "
         "swing back at night; once the flowers open, most stay facing east, which warms them in the "
         "morning and brings more bees.",
         ["plants", "head"], 2.0),
        ("tulip", "Garden Tulip", "Tulipa gesneriana",
         "Cup-shaped spring flowers that once set off a speculative mania in the Dutch Republic.",
         "Wild tulips grow from southern Europe to Central Asia, whose mountains are their centre of "
         "diversity. Grown in gardens of the Ottoman Empire, they reached western Europe in the 16th "
         "century; in the Netherlands prices for rare bulbs soared in the 1630s and collapsed in 1637. "
         "The most prized 'broken' tulips, with flamed and feathered petals, were infected by a virus "
         "spread by aphids. A tulip bulb already holds next year's flower, fully formed, and needs a "
         "cold winter to bloom well.",
         ["bed", "flower"], 2.0),
    ]),
    ("Water Garden", [
        ("sacred_lotus", "Sacred Lotus", "Nelumbo nucifera",
         "Pink flowers held high above the water, sacred in Hindu and Buddhist traditions.",
         "Native from India and China to northern Australia, the lotus roots in pond mud and raises its "
         "round leaves and flowers well above the water. The leaves shed water and dirt thanks to "
         "microscopic waxy bumps, the 'lotus effect' that has inspired self-cleaning materials. The "
         "flowers can keep themselves at about 30 to 35 degrees Celsius for days, which may reward the "
         "insects that visit them. The flat-topped seed head looks like a shower head, and lotus seeds "
         "stay alive for centuries: one from a dry lake bed in China germinated after about 1,300 "
         "years. Despite appearances it is not related to water lilies; its closest living relatives "
         "are the plane trees and the proteas.",
         ["pond", "flower"], 3.0),
        ("white_water_lily", "White Water Lily", "Nymphaea alba",
         "Europe's native water lily, with floating round pads and starry white flowers.",
         "It grows in still lakes and ponds across Europe, North Africa and the Middle East, rooted in "
         "the mud in water up to two or three metres deep. The round leaves, up to 30 centimetres "
         "across and notched to the stalk, float on long flexible stalks; unlike those of land plants, "
         "their breathing pores are on the upper surface. The fragrant white flowers, with many petals "
         "around golden stamens, open in the morning and close again in the afternoon. Water lilies "
         "belong to one of the oldest surviving branches of the flowering plants.",
         ["pads", "flower"], 3.0),
        ("papyrus", "Papyrus", "Cyperus papyrus",
         "The giant sedge from which the ancient Egyptians made paper.",
         "A sedge of tropical African swamps and the Nile, growing in dense stands up to five metres "
         "tall. Each leafless, three-sided stem ends in a mop of up to a hundred or more thread-like "
         "rays carrying small brown flower spikelets. The Egyptians cut the pith of the stems into "
         "strips, laid them in two crossed layers and pressed and dried them into sheets; the word "
         "paper comes from papyrus. The stems also made boats, mats, sandals and rope. Papyrus does "
         "not survive frost, so ours spends the winter in the glasshouse.",
         ["stand", "umbels"], 3.0),
        ("yellow_flag", "Yellow Flag", "Iris pseudacorus",
         "A robust wild iris of wetlands, bright yellow in early summer.",
         "Native to Europe, western Asia and North Africa, it grows at pond edges and in marshes, in "
         "water up to about 25 centimetres deep. Sword-shaped leaves over a metre tall rise from thick "
         "rhizomes that creep through the mud and bind the banks. Its bright yellow flowers, with three "
         "broad falls veined in brown, open in May and June and are thought to be the model for the "
         "fleur-de-lis. It takes up nutrients from the water and is used in reed beds that clean "
         "waste water, but where it has been introduced, as in North America, it is an invasive weed. "
         "The plant is poisonous to grazing animals.",
         ["clump", "flower"], 2.5),
        ("weeping_willow", "Weeping Willow", "Salix babylonica",
         "Long, trailing branches that sweep the surface of the water.",
         "Linnaeus named it after the psalm 'by the rivers of Babylon', whose trees were probably "
         "Euphrates poplars, but the weeping willow is native to northern China and travelled west "
         "along the trade routes. It grows fast in moist ground, and its slender hanging twigs carry "
         "narrow, finely toothed leaves that unfold early in spring, together with slim catkins. Many "
         "weeping willows in gardens are hybrids of this species with white willow. Willow bark "
         "contains salicin, from which salicylic acid, the forerunner of aspirin, was first made.",
         ["tree", "leaves"], 4.5),
        ("bulrush", "Common Bulrush", "Typha latifolia",
         "A tall waterside plant with brown, velvety, sausage-shaped flower spikes.",
         "Known as bulrush in Britain and cattail in North America, it grows in shallow fresh water "
         "across most of the world's temperate regions, spreading by thick starchy rhizomes into dense "
         "stands that shelter reed warblers and dragonflies. The brown 'cigar' is the tightly packed "
         "female flower spike; the thin male spike sits directly above it and withers once it has shed "
         "its pollen. In winter the spike bursts into a fluffy mass of seeds on fine hairs that ride "
         "the wind, more than 200,000 from a single spike. The leaves have long been woven into mats "
         "and chair seats.",
         ["reeds", "spikes"], 3.0),
    ]),
    ("Tropical Glasshouse", [
        ("bird_of_paradise", "Bird of Paradise", "Strelitzia reginae",
         "A South African perennial whose orange and blue flowers look like the head of a crested bird.",
         "Native to the Eastern Cape of South Africa, it forms clumps of paddle-shaped leaves on long "
         "stalks. Each flower head emerges from a hard, beak-like green and purple bract held at a right "
         "angle to the stem, and several flowers open from it in turn, each with three orange sepals "
         "and three blue petals, two of them joined into an arrow-shaped tongue. When a sunbird perches "
         "on the tongue to drink nectar, it opens and dusts the bird's feet with pollen. The plant was "
         "named in honour of Queen Charlotte, born a duchess of Mecklenburg-Strelitz, and is the "
         "official flower of the city of Los Angeles.",
         ["plant", "flower"], 2.5),
        ("monstera", "Swiss Cheese Plant", "Monstera deliciosa",
         "A climbing aroid whose huge leaves are split and full of holes.",
         "Native to the rainforests of southern Mexico and Central America, it begins on the forest "
         "floor and climbs tree trunks with thick aerial roots. Young leaves are whole and heart-shaped; "
         "mature ones grow almost a metre long and develop deep slits and holes. One explanation is that "
         "the holes let a leaf cover more ground for catching flecks of sunlight with less tissue, and "
         "they may also help it withstand wind and heavy rain. The cream spathe wraps a fruit that "
         "ripens over about a year and tastes of pineapple and banana; unripe fruit is full of "
         "irritating calcium oxalate crystals.",
         ["plant", "leaf"], 2.5),
        ("moth_orchid", "Moth Orchid", "Phalaenopsis amabilis",
         "An epiphytic orchid whose flat white flowers seem to hover like moths.",
         "Native from Indonesia and the Philippines to New Guinea and northern Australia, it grows on "
         "tree branches in humid forests, clinging by thick silvery roots that soak up rain and can "
         "photosynthesise. It has no stem swellings to store water; instead it keeps a few broad, "
         "fleshy leaves. Long arching sprays of white flowers can last for months. The name Phalaenopsis "
         "means 'moth-like'. It is one of the national flowers of Indonesia, where it is called puspa "
         "pesona, and a parent of many of the hybrids sold as house plants.",
         ["plant", "flower"], 1.5),
        ("banana", "Banana", "Musa acuminata 'Dwarf Cavendish'",
         "A giant herb, not a tree: its 'trunk' is made of tightly wrapped leaf bases.",
         "Wild Musa acuminata grows in South-east Asia, and with Musa balbisiana it is the ancestor of "
         "almost all edible bananas. What looks like a trunk is a pseudostem of overlapping leaf "
         "sheaths; the true stem lies underground and sends a single flower stalk up through the "
         "middle. The drooping stalk bears hands of female flowers that grow into the fruit, and at its "
         "tip a purple bud of male flowers. Cavendish bananas are seedless and sterile and are grown "
         "from suckers; after fruiting, the pseudostem dies and a sucker takes its place.",
         ["plant", "bunch"], 3.0),
        ("flamingo_flower", "Flamingo Flower", "Anthurium andraeanum",
         "Glossy red hearts that are really a bract around a tail of tiny flowers.",
         "Native to the wet mountain forests of Colombia and Ecuador, it grows on tree trunks or on "
         "the forest floor. The shiny red, heart-shaped spathe is a modified leaf; the real flowers are "
         "minute and packed in spirals on the upright spadix, hence the name, from the Greek anthos, "
         "flower, and oura, tail. A spathe lasts for weeks, which makes it a popular cut flower. Like "
         "many aroids, its sap holds needle-like calcium oxalate crystals that irritate the mouth and "
         "skin.",
         ["plant", "spathe"], 1.5),
        ("giant_water_lily", "Giant Water Lily", "Victoria amazonica",
         "Floating leaves up to three metres across, with an upturned rim and a spiny, ribbed underside.",
         "From the quiet backwaters of the Amazon basin. Each leaf has an upturned rim and a lattice of "
         "hollow, spiny ribs beneath that stiffens it and traps air, so a large leaf can bear the weight "
         "of a small child spread over a board. The fragrant flower opens white at dusk, warms up and "
         "traps scarab beetles inside overnight; on the second evening it opens again pink and releases "
         "them dusted with pollen. It is named after Queen Victoria; Joseph Paxton first brought it to "
         "flower in England in 1849, and its ribbed leaves inspired his glasshouses and the Crystal "
         "Palace.",
         ["pool", "flower"], 3.0),
    ]),
    ("Desert House", [
        ("golden_barrel", "Golden Barrel Cactus", "Echinocactus grusonii",
         "A ribbed green globe armed with golden spines.",
         "One of the most widely grown cacti, it is rare and threatened in the wild, where it survives "
         "in a small area of central Mexico, much of it flooded by a dam reservoir. It grows slowly into "
         "a sphere up to about a metre across with twenty to forty ribs. Like most cacti it has no "
         "leaves: the spines are modified leaves, and the ribbed stem stores water and shades itself. "
         "Yellow flowers appear in a ring in the woolly crown of mature plants in summer. Cacti open "
         "their pores at night to take in carbon dioxide, saving water in the heat of the day.",
         ["plants", "crown"], 1.5),
        ("saguaro", "Saguaro", "Carnegiea gigantea",
         "The towering, many-armed cactus of the Sonoran Desert.",
         "Found only in the Sonoran Desert of Arizona, south-eastern California and north-western "
         "Mexico, the saguaro grows very slowly: it may be only a few centimetres tall after ten years, "
         "and often grows its first arm only after 50 to 70 years. Mature plants reach 12 metres and "
         "live for 150 years or more. The pleated stem swells like an accordion to store water after "
         "rain, and a big saguaro can weigh several tonnes. Its white flowers open at night in late "
         "spring and are pollinated by bats, birds and bees; it is the state wildflower of Arizona.",
         ["desert", "flower"], 1.5),
        ("prickly_pear", "Prickly Pear", "Opuntia ficus-indica",
         "Flat, jointed pads and sweet fruits: a Mexican cactus now at home around the Mediterranean.",
         "Domesticated in central Mexico, it was carried to Spain in the 16th century and has since "
         "run wild around the Mediterranean, including Greece, where its fruit is sold as frangosyko. "
         "The flat pads are stems that photosynthesise; besides spines they carry tufts of tiny barbed "
         "bristles, glochids, which come away at a touch and are hard to remove from skin. Yellow "
         "flowers grow along the edges of the pads and are followed by egg-shaped fruits in orange, red "
         "or yellow. Young pads, nopales, are eaten as a vegetable in Mexico, and the cochineal insect "
         "that feeds on Opuntia gives a crimson dye.",
         ["plant", "pad"], 1.5),
        ("century_plant", "Century Plant", "Agave americana",
         "A huge rosette of grey, spiny leaves that flowers once, after decades, and then dies.",
         "Native to Mexico and the south-western United States, it does not take a century to flower: "
         "it usually takes ten to thirty years. Then it sends up a mast-like stalk up to eight metres "
         "tall, growing many centimetres a day, with branches of yellow flowers; after seeding, the "
         "rosette dies, leaving offsets at its base. The thick, grooved leaves have hooked teeth along "
         "their edges and a sharp spine at the tip. Related agaves give fibre, pulque and mezcal, and "
         "tequila is made from the blue agave, Agave tequilana.",
         ["rosette", "flowering"], 2.0),
        ("aloe_vera", "Aloe Vera", "Aloe vera",
         "A succulent whose thick leaves hold a soothing clear gel.",
         "Aloe vera probably comes from the Arabian Peninsula, but it has been cultivated for so long, "
         "at least two thousand years, that its wild origin is uncertain. Its fleshy grey-green leaves, "
         "edged with soft teeth, store water in a clear inner gel that is used in lotions for burns and "
         "sunburn; the bitter yellow sap just under the skin is a strong laxative. Tubular yellow "
         "flowers on tall spikes are visited by birds. Like the cacti, it opens its pores at night to "
         "save water.",
         ["plant", "leaves"], 1.5),
        ("jade_plant", "Jade Plant", "Crassula ovata",
         "A shrubby succulent with thick, glossy oval leaves, often called the money plant.",
         "Native to South Africa and Mozambique, where it grows on rocky slopes in dry thicket, it forms "
         "a small tree-like shrub with stout stems. Its fleshy leaves store water and turn red at the "
         "edges in strong sun. In winter, clusters of starry white to pale pink flowers open at the "
         "tips of the branches. It can switch between ordinary photosynthesis and night-time carbon "
         "dioxide uptake depending on how much water it has. A fallen leaf easily roots into a new "
         "plant, and it is a popular, long-lived house plant.",
         ["shrub", "flowers"], 1.5),
    ]),
]

# QR signs: name, code text, PDF file name. The first file holds the original signs, the second
# the signs added in the 2025 season.
SIGNS = [
    ("Welcome and Garden Map", "AG-WELCOME", "welcome-map.pdf"),
    ("Arboretum Trail", "AG-ARBORETUM", "arboretum-trail.pdf"),
    ("Mediterranean Garden", "AG-MEDITERRANEAN", "mediterranean-garden.pdf"),
    ("Rose Garden and Borders", "AG-FLOWERS", "rose-garden.pdf"),
    ("Water Garden", "AG-WATER", "water-garden.pdf"),
    ("Tropical Glasshouse", "AG-TROPICAL", "tropical-glasshouse.pdf"),
    ("Desert House", "AG-DESERT", "desert-house.pdf"),
]
SIGNS_NEW25 = [
    ("Pollinators at Work", "AG25-POLLINATORS", "pollinators.pdf"),
    ("Plants of the Bible", "AG25-BIBLE", "plants-of-the-bible.pdf"),
    ("Living Fossils", "AG25-FOSSILS", "living-fossils.pdf"),
    ("Water-wise Gardening", "AG25-WATERWISE", "water-wise-gardening.pdf"),
    ("Tree Trail 2025", "https://" + SITE_HOST + "/pdfjs/web/viewer.html?file=/data/quillo/signs/pdf/"
     "tree-trail-2025.pdf", "tree-trail-2025.pdf"),
]
