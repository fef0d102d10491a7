#include "mesh/connectivity.h"

#include <algorithm>
#include <vector>

#include "mesh/prefetch.h"
#include "mesh/progress_line.h"

namespace {

// The ids of an edge or face follow from a search, for each slot of element a,
// through the slots of the smaller elements that share a vertex with a, in
// the order in which they are met; the first equal record wins. Only an element
// that repeats a vertex id can make two records equal, so the search is needed
// only where two equal records exist. Everywhere else the one equal record is
// found through chains of the records created so far, each chain holding the
// records whose smallest vertex id is the same. A link carries the rest of its
// record's sorted vertex ids, so following a chain reads no record.
template <typename Key>
struct RecordChains {
  struct Link {
    int32_t next;  // older record of the same chain
    Key key;
  };
  std::vector<int32_t> headByVertex;  // newest record per smallest vertex id
  std::vector<Link> links;            // by record id

  explicit RecordChains(size_t vertexCount) : headByVertex(vertexCount, NoId) {}

  void Add(int32_t recordId, int32_t smallestVertexId, const Key& key) {
    int32_t& head = headByVertex[static_cast<size_t>(smallestVertexId)];
    links.push_back({head, key});
    head = recordId;
  }

  struct Match {
    int32_t oldest = NoId;
    int count = 0;
  };

  // The records equal to the key among those created before recordLimit: how
  // many, and the oldest. Chains run from newest to oldest, so the records of
  // the current element, which it never matches, stand at their front.
  Match Find(int32_t smallestVertexId, const Key& key, int32_t recordLimit) const {
    Match match;
    for (int32_t id = headByVertex[static_cast<size_t>(smallestVertexId)]; id != NoId;
         id = links[static_cast<size_t>(id)].next) {
      if (id >= recordLimit || !(links[static_cast<size_t>(id)].key == key)) continue;
      match.oldest = id;
      ++match.count;
    }
    return match;
  }

  // Brings in one step of the chain: step 0 its head, step n its n-th link.
  // Each step reads what the step before brought in.
  void PrefetchStep(int32_t smallestVertexId, int step) const {
    const int32_t* id = &headByVertex[static_cast<size_t>(smallestVertexId)];
    for (int s = 0; s < step; ++s) {
      if (*id == NoId) return;
      id = &links[static_cast<size_t>(*id)].next;
    }
    PrefetchLine(id);
  }
};

using EdgeKey = int32_t;                 // the larger vertex id
// The three larger vertex ids, ascending; compared member by member, where an
// array's comparison becomes a call to memcmp on the search's hottest line.
struct FaceKey {
  int32_t second;
  int32_t third;
  int32_t fourth;
  bool operator==(const FaceKey&) const = default;
};

// Smaller elements that share a vertex with the element, in order of discovery.
void CollectNeighbours(const HexMesh& mesh, int32_t elementId, std::vector<int32_t>& neighbours) {
  neighbours.clear();
  for (int32_t vertexId : mesh.elements[static_cast<size_t>(elementId)].vertexIds) {
    for (int32_t other : mesh.vertices[static_cast<size_t>(vertexId)].elementsAround) {
      if (other < elementId && std::find(neighbours.begin(), neighbours.end(), other) == neighbours.end())
        neighbours.push_back(other);
    }
  }
}

// The first record equal to the candidate in the neighbours' slots, in slot order.
template <typename Records, typename Record, typename Equals, size_t SlotCount>
int32_t SearchNeighbourSlots(const HexMesh& mesh, const std::vector<int32_t>& neighbours,
                             std::array<int32_t, SlotCount> HexElement::*slots, const Records& records,
                             const Record& candidate, Equals equals) {
  for (int32_t neighbour : neighbours) {
    for (int32_t id : mesh.elements[static_cast<size_t>(neighbour)].*slots)
      if (equals(records[static_cast<size_t>(id)], candidate)) return id;
  }
  return NoId;
}

class ElementPass {
 public:
  explicit ElementPass(HexMesh& mesh) : mesh_(mesh), edgeChains_(mesh.vertices.size()), faceChains_(mesh.vertices.size()) {}

  void Run() {
    const size_t elementCount = mesh_.elements.size();
    for (size_t a = 0; a < elementCount; ++a) {
      // The head of each chain, then its first two links, each step nearer.
      for (int step = 0; step < 3; ++step)
        if (a + (PrefetchDistance >> step) < elementCount) PrefetchChains(mesh_.elements[a + (PrefetchDistance >> step)], step);
      ConnectElement(static_cast<int32_t>(a));
    }
  }

 private:
  // Each edge and face of an element has one of the element's vertices as its smallest.
  void PrefetchChains(const HexElement& element, int step) const {
    for (int32_t vertexId : element.vertexIds) {
      edgeChains_.PrefetchStep(vertexId, step);
      faceChains_.PrefetchStep(vertexId, step);
    }
  }

  void ConnectElement(int32_t a) {
    HexElement& element = mesh_.elements[static_cast<size_t>(a)];
    const auto edgeLimit = static_cast<int32_t>(mesh_.edges.size());
    const auto faceLimit = static_cast<int32_t>(mesh_.faces.size());
    neighboursKnown_ = false;

    for (int k = 0; k < 12; ++k) {
      MeshEdge candidate;
      candidate.vertexIds = {element.vertexIds[HexEdgeTable[k][0]], element.vertexIds[HexEdgeTable[k][1]]};
      const int32_t smallest = std::min(candidate.vertexIds[0], candidate.vertexIds[1]);
      const EdgeKey key = std::max(candidate.vertexIds[0], candidate.vertexIds[1]);
      const auto match = edgeChains_.Find(smallest, key, edgeLimit);
      int32_t id = match.oldest;
      if (match.count > 1)
        id = SearchNeighbourSlots(mesh_, Neighbours(a), &HexElement::edgeIds, mesh_.edges, candidate, MeshEdgeEquals);
      if (id == NoId) {
        id = static_cast<int32_t>(mesh_.edges.size());
        mesh_.edges.push_back(std::move(candidate));
        edgeChains_.Add(id, smallest, key);
      }
      element.edgeIds[static_cast<size_t>(k)] = id;
    }

    for (int f = 0; f < 6; ++f) {
      MeshFace candidate;
      for (int i = 0; i < 4; ++i) {
        candidate.vertexIds[static_cast<size_t>(i)] = element.vertexIds[HexFaceVertexTable[f][i]];
        candidate.edgeIds[static_cast<size_t>(i)] = element.edgeIds[HexFaceEdgeTable[f][i]];
      }
      std::array<int32_t, 4> sorted = candidate.vertexIds;
      std::sort(sorted.begin(), sorted.end());
      const FaceKey key = {sorted[1], sorted[2], sorted[3]};
      const auto match = faceChains_.Find(sorted[0], key, faceLimit);
      int32_t id = match.oldest;
      if (match.count > 1)
        id = SearchNeighbourSlots(mesh_, Neighbours(a), &HexElement::faceIds, mesh_.faces, candidate, MeshFaceEquals);
      if (id == NoId) {
        id = static_cast<int32_t>(mesh_.faces.size());
        mesh_.faces.push_back(std::move(candidate));
        faceChains_.Add(id, sorted[0], key);
      }
      element.faceIds[static_cast<size_t>(f)] = id;
    }
  }

  const std::vector<int32_t>& Neighbours(int32_t a) {
    if (!neighboursKnown_) CollectNeighbours(mesh_, a, neighbours_);
    neighboursKnown_ = true;
    return neighbours_;
  }

  HexMesh& mesh_;
  RecordChains<EdgeKey> edgeChains_;
  RecordChains<FaceKey> faceChains_;
  std::vector<int32_t> neighbours_;
  bool neighboursKnown_ = false;
};

// Each adjacency pass below appends to records spread over the whole mesh;
// the records a pass will reach a few steps later are requested in advance.

void ListElementsAroundVertices(HexMesh& mesh) {
  const size_t elementCount = mesh.elements.size();
  for (size_t a = 0; a < elementCount; ++a) {
    if (a + PrefetchDistance < elementCount)
      for (int32_t vertexId : mesh.elements[a + PrefetchDistance].vertexIds)
        PrefetchRecord(mesh.vertices[static_cast<size_t>(vertexId)]);
    for (int32_t vertexId : mesh.elements[a].vertexIds)
      mesh.vertices[static_cast<size_t>(vertexId)].elementsAround.push_back(static_cast<int32_t>(a));
  }
}

void ListElementsAroundEdgesAndFaces(HexMesh& mesh) {
  const size_t elementCount = mesh.elements.size();
  for (size_t a = 0; a < elementCount; ++a) {
    if (a + PrefetchDistance < elementCount) {
      const HexElement& ahead = mesh.elements[a + PrefetchDistance];
      for (int32_t edgeId : ahead.edgeIds) PrefetchRecord(mesh.edges[static_cast<size_t>(edgeId)]);
      for (int32_t faceId : ahead.faceIds) PrefetchRecord(mesh.faces[static_cast<size_t>(faceId)]);
    }
    const HexElement& element = mesh.elements[a];
    const auto elementId = static_cast<int32_t>(a);
    for (int32_t edgeId : element.edgeIds) mesh.edges[static_cast<size_t>(edgeId)].elementsAround.push_back(elementId);
    for (int32_t faceId : element.faceIds) mesh.faces[static_cast<size_t>(faceId)].elementsAround.push_back(elementId);
  }
}

void ListFacesAroundVerticesAndEdges(HexMesh& mesh) {
  const size_t faceCount = mesh.faces.size();
  for (size_t f = 0; f < faceCount; ++f) {
    if (f + PrefetchDistance < faceCount) {
      const MeshFace& ahead = mesh.faces[f + PrefetchDistance];
      for (int32_t vertexId : ahead.vertexIds) PrefetchRecord(mesh.vertices[static_cast<size_t>(vertexId)]);
      for (int32_t edgeId : ahead.edgeIds) PrefetchRecord(mesh.edges[static_cast<size_t>(edgeId)]);
    }
    const MeshFace& face = mesh.faces[f];
    const auto faceId = static_cast<int32_t>(f);
    for (int32_t vertexId : face.vertexIds) mesh.vertices[static_cast<size_t>(vertexId)].facesAround.push_back(faceId);
    for (int32_t edgeId : face.edgeIds) mesh.edges[static_cast<size_t>(edgeId)].facesAround.push_back(faceId);
  }
}

void ListEdgesAroundVertices(HexMesh& mesh) {
  const size_t edgeCount = mesh.edges.size();
  for (size_t e = 0; e < edgeCount; ++e) {
    if (e + PrefetchDistance < edgeCount)
      for (int32_t vertexId : mesh.edges[e + PrefetchDistance].vertexIds)
        PrefetchRecord(mesh.vertices[static_cast<size_t>(vertexId)]);
    for (int32_t vertexId : mesh.edges[e].vertexIds)
      mesh.vertices[static_cast<size_t>(vertexId)].edgesAround.push_back(static_cast<int32_t>(e));
  }
}

}  // namespace

void BuildInitialEdges(HexMesh& mesh) {
  PrintProgressLine("Inside of the function ----> BuildInitialEdges");
  mesh.edges.clear();
  mesh.faces.clear();
  // Upper bounds; pages never written are never made resident, and the
  // arrays then never move while they grow.
  mesh.edges.reserve(12 * mesh.elements.size());
  mesh.faces.reserve(6 * mesh.elements.size());

  // All lists come out ascending because every pass walks its ids in order.
  ListElementsAroundVertices(mesh);
  ElementPass(mesh).Run();
  ListElementsAroundEdgesAndFaces(mesh);
  ListFacesAroundVerticesAndEdges(mesh);
  ListEdgesAroundVertices(mesh);
}

void InitialConnect(HexMesh& mesh) {
  PrintProgressLine("Inside of the function ----> InitialConnect");
  mesh.edges.clear();
  mesh.faces.clear();
  BuildInitialEdges(mesh);
  PrintProgressLine("Done with the function ----> BuildInitialEdges");
  for (MeshFace& face : mesh.faces) {
    if (face.elementsAround.size() != 1) continue;
    face.boundaryMark = BoundaryMark::Boundary;
    for (int32_t vertexId : face.vertexIds) mesh.vertices[static_cast<size_t>(vertexId)].boundaryMark = BoundaryMark::Boundary;
    for (int32_t edgeId : face.edgeIds) mesh.edges[static_cast<size_t>(edgeId)].boundaryMark = BoundaryMark::Boundary;
  }
}
